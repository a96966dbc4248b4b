#include "platform/utf16_text.h"

#include <gtest/gtest.h>

namespace {

using KVUtils::utf16ToUtf8;
using KVUtils::utf8ToUtf16;

const std::string kFffd = "\xEF\xBF\xBD";

TEST(Utf16Text, ValidTextGoesThereAndBackUnchanged) {
    const std::string text = std::string("a\0b", 3) + " caf\xC3\xA9 \xE8\x88\x9E \xF0\x9F\x92\x85";
    const std::u16string units = utf8ToUtf16(text);
    // The nail polish is outside the basic plane: a surrogate pair.
    ASSERT_GE(units.size(), 2u);
    EXPECT_EQ(units[units.size() - 2], 0xD83D);
    EXPECT_EQ(units[units.size() - 1], 0xDC85);
    EXPECT_EQ(units[1], u'\0');
    EXPECT_EQ(utf16ToUtf8(units), text);
}

TEST(Utf16Text, MalformedSequencesBecomeReplacementCharacters) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"a\xFF"
         "b",
         "a" + kFffd + "b"},                                 // not a lead byte
        {"\xC3", kFffd},                                     // truncated
        {"\xC0\x80", kFffd + kFffd},                         // overlong NUL
        {"\xED\xA0\x80", kFffd + kFffd + kFffd},             // an encoded surrogate
        {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd}, // above U+10FFFF
        {"\xE8\x88"
         "x",
         kFffd + kFffd + "x"}, // cut short by a plain byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(c.in)), c.out);
    // Unpaired surrogates from the Java side.
    EXPECT_EQ(utf16ToUtf8(u"\xD800x"), kFffd + "x");
    EXPECT_EQ(utf16ToUtf8(u"x\xDC00"), "x" + kFffd);
}

} // namespace
