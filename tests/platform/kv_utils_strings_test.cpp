/*
 * Checks the KVUtils text helpers: numbered file names, prefix and suffix tests, replacing,
 * splitting, number and point parsing, and taking paths apart. Each case passes literal text in
 * and compares the result, with no shared state between tests. Several helpers write into a
 * variable of the caller, so the tests also check what they leave untouched or append to.
 */
#include "platform/kv_utils_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

TEST(NumberedNames, PadToTheWidthAndWriteWiderNumbersInFull) {
    // The last argument is a minimum width: 1 at width 3 becomes "001", while 123 at width 2 keeps
    // all its digits.
    EXPECT_EQ(KVUtils::stringAddInt("page", 12, 2), "page12");
    EXPECT_EQ(KVUtils::stringAddInt("x", 123, 2), "x123");
    EXPECT_EQ(KVUtils::stringAddInt("cuke", 1, 3), "cuke001");
    EXPECT_EQ(KVUtils::stringAddInt("P", 16, 3), "P016");
    EXPECT_EQ(KVUtils::stringAddInt("n", 7, 0), "n7");

    std::string text = "particle";
    // This overload changes the given string in place and does not return a new one.
    KVUtils::stringAddInt(text, 2, 3);
    EXPECT_EQ(text, "particle002");

    EXPECT_EQ(KVUtils::createFileName("game/02_nail/figure/", 1, 3), "game/02_nail/figure/001.png");
    // An empty extension falls back to ".png", so it cannot be used to get a name without one.
    EXPECT_EQ(KVUtils::createFileName("bubble", 4, 3, ""), "bubble004.png");
    EXPECT_EQ(KVUtils::createFileName("poster", 2, 2, ".jpg"), "poster02.jpg");
    EXPECT_EQ(KVUtils::createFileNameSuffix("hair", 3, 12, 2), "hair03-12.png");
}

TEST(NumberedNames, FileListsHaveNoLengthLimit) {
    // Longer than any fixed buffer the names could have been written into.
    const std::string prefix(300, 'a');
    // The arguments are count, first number and width: three names from 9 on give 09, 10 and 11.
    const auto names = KVUtils::createFileList(prefix, 3, 9, 2);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], prefix + "09.png");
    EXPECT_EQ(names[2], prefix + "11.png");
    // A count of zero or less gives an empty list.
    EXPECT_TRUE(KVUtils::createFileList("a", 0, 1, 2).empty());
    EXPECT_TRUE(KVUtils::createFileList("a", -4, 1, 2).empty());
}

TEST(StringTests, StartEndAndEquality) {
    EXPECT_TRUE(KVUtils::equals("abc", "abc"));
    EXPECT_FALSE(KVUtils::equals("abc", "abcd"));
    EXPECT_TRUE(KVUtils::startWith("cuke001", "cuke"));
    EXPECT_FALSE(KVUtils::startWith("cu", "cuke"));
    EXPECT_TRUE(KVUtils::endWith("a.png", ".png"));
    EXPECT_FALSE(KVUtils::endWith("a.png.bak", ".png"));
    // The last occurrence decides: "009" ends "p009".
    EXPECT_TRUE(KVUtils::endWith("p009", "009"));
    EXPECT_TRUE(KVUtils::endWith("abab", "ab"));
    // The text is shorter than the suffix, which must give false and not a match at some wrapped
    // position.
    EXPECT_FALSE(KVUtils::endWith("b", "ab"));
}

TEST(StringEdits, ReplaceChangesTheFirstOccurrenceOnlyAndSaysSo) {
    std::string s = "a-b-c";
    EXPECT_TRUE(KVUtils::replace(s, "-", "+"));
    EXPECT_EQ(s, "a+b-c");
    EXPECT_FALSE(KVUtils::replace(s, "x", "y"));
    EXPECT_EQ(s, "a+b-c");
    EXPECT_EQ(KVUtils::replaceCopy("one two two", "two", "2"), "one 2 two");

    std::string all = "aXbXXc";
    // Each of the three X becomes two, so "XX" turns into four. Searching the inserted text again
    // would never finish.
    KVUtils::replaceAll(all, "X", "XX"); // never rescans what it put in
    EXPECT_EQ(all, "aXXbXXXXc");
    // An empty search text would match everywhere, so the call leaves the string as it is.
    KVUtils::replaceAll(all, "", "z");
    EXPECT_EQ(all, "aXXbXXXXc");
}

TEST(StringEdits, SplitOnASetOfCharactersCollapsesRuns) {
    struct Case {
        const char* text;
        const char* separators;
        Pieces pieces;
    };
    // A run of separators counts as one, even when it mixes characters of the set. A leading
    // separator still gives an empty first piece, a trailing one gives none, and empty text gives
    // one empty piece.
    const Case cases[] = {
        {"a:b", ":", {"a", "b"}},
        {"a::b", ":", {"a", "b"}},
        {":a", ":", {"", "a"}},
        {"a::", ":", {"a"}},
        {"abc", ":", {"abc"}},
        {"", ":", {""}},
        {"a,b;c", ",;", {"a", "b", "c"}},
        {"a,;b", ",;", {"a", "b"}},
    };
    for (const Case& c : cases) {
        Pieces out;
        KVUtils::split(c.text, c.separators, out);
        EXPECT_EQ(out, c.pieces) << '"' << c.text << '"';
    }
    // Pieces are appended, so a caller that reuses the vector has to clear it first.
    Pieces appended{"kept"};
    KVUtils::split("x|y", "|", appended);
    EXPECT_EQ(appended, (Pieces{"kept", "x", "y"}));
}

TEST(StringEdits, IntegerListsAndBracePoints) {
    std::vector<int> numbers{9};
    KVUtils::parseIntString("1,22,-3", numbers);
    EXPECT_EQ(numbers, (std::vector<int>{9, 1, 22, -3}));
    // Unlike split, which gives one empty piece for empty text, this adds no number.
    KVUtils::parseIntString("", numbers);
    EXPECT_EQ(numbers.size(), 4u);

    float x = -1, y = -1;
    KVUtils::parsePositionCString("{12.5,-40}", x, y);
    EXPECT_FLOAT_EQ(x, 12.5f);
    EXPECT_FLOAT_EQ(y, -40.0f);
    // No comma, or too short to hold braces: unchanged.
    for (const char* odd : {"{12}", "{", "", "x"}) {
        // Set anew in each round, so that a value written by one odd input cannot hide behind the
        // next.
        x = 7, y = 8;
        KVUtils::parsePositionCString(odd, x, y);
        EXPECT_EQ(x, 7) << odd;
        EXPECT_EQ(y, 8) << odd;
    }
}

TEST(PathParts, FolderNameAndNumber) {
    EXPECT_EQ(KVUtils::getFilePath("a/b/c.png"), "a/b/");
    EXPECT_EQ(KVUtils::getFileName("a/b/c.png"), "c.png");
    EXPECT_EQ(KVUtils::getFilePath("c.png"), "");
    EXPECT_EQ(KVUtils::getFileName("c.png"), "c.png");
    EXPECT_EQ(KVUtils::getFileNameNo("a/b/007.png"), 7);
    // Leading zeros do not make the number octal: "012" is 12, not 10.
    EXPECT_EQ(KVUtils::getFileNameNo("game/figure/012.png"), 12);
    // A number is only found between a folder slash and an extension dot. Without either the
    // answer is -1, and the dot in "a.b/007" does not count because it comes before the slash.
    EXPECT_EQ(KVUtils::getFileNameNo("007.png"), -1);
    EXPECT_EQ(KVUtils::getFileNameNo("a/007"), -1);
    EXPECT_EQ(KVUtils::getFileNameNo("a.b/007"), -1);
}

} // namespace
