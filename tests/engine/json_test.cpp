/*
 * Pins down what JSON documents answer. A parse, from text, from padded bytes or from a file,
 * yields a document, or null with a reason. root() gives the first value, and look-ups chain from
 * there, with a missing step answering as a value that does not exist. Several tests ask the same
 * thing along two paths, such as gathered members against the object itself, and require equal
 * answers. The file tests share the one FileUtils instance, so they put the temporary directory on
 * its search paths before parsing and clear the paths at the end.
 */
#include "engine/file_utils.h"
#include "engine/json.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using eng::JsonDocument;
using eng::JsonValue;

TEST(Json, ReadsMembersAndItemsWithFallbacks) {
    auto doc = JsonDocument::parse(R"({"name":"ui","x":12,"y":3.75,"visible":true,
        "children":[{"name":"a"},{"name":"b"}],"none":null,"text":"\u00e9t\u00e9"})");
    ASSERT_TRUE(doc);
    JsonValue root = doc->root();
    EXPECT_TRUE(root.isObject());
    EXPECT_EQ(root.getString("name"), "ui");
    EXPECT_EQ(root["x"].asInt(), 12);
    EXPECT_FLOAT_EQ(root["x"].asFloat(), 12.0f);
    // Fractions are cut off, not rounded: 3.75 reads as 3, where rounding would give 4.
    EXPECT_EQ(root["y"].asInt(), 3);
    EXPECT_FLOAT_EQ(root["y"].asFloat(), 3.75f);
    EXPECT_TRUE(root["visible"].asBool());
    EXPECT_EQ(root["text"].asString(), "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(root["children"].size(), 2u);
    EXPECT_EQ(root["children"].at(1).getString("name"), "b");
    // Two items means positions 0 and 1; one past the end is a value that does not exist, not an
    // error.
    EXPECT_FALSE(root["children"].at(2).exists());
    // A missing member can be indexed again, so a chain of look-ups needs no check at each step.
    EXPECT_FALSE(root["missing"]["deeper"].exists());
    EXPECT_EQ(root["missing"].asInt(-1), -1);
    // A null member still counts as null rather than missing, yet asBool() gives the fallback for
    // it.
    EXPECT_TRUE(root["none"].isNull());
    EXPECT_TRUE(root["none"].asBool(true));
}

TEST(Json, BoolIsTrueOnlyForJsonTrue) {
    auto doc = JsonDocument::parse(R"({"a":1,"b":"true","c":false,"d":true})");
    ASSERT_TRUE(doc);
    JsonValue r = doc->root();
    // The fallback is true, so a false answer here comes from the value present: the number 1 and
    // the string "true" are not converted, and the fallback does not replace them.
    EXPECT_FALSE(r.getBool("a", true));
    EXPECT_FALSE(r.getBool("b", true));
    EXPECT_FALSE(r.getBool("c", true));
    EXPECT_TRUE(r.getBool("d"));
    EXPECT_TRUE(r.getBool("absent", true));
}

TEST(Json, IteratesInFileOrder) {
    auto doc = JsonDocument::parse(R"({"z":1,"a":2,"m":3,"list":[5,6,7],"empty":{}})");
    ASSERT_TRUE(doc);
    std::vector<std::string> keys;
    for (auto entry : doc->root())
        keys.emplace_back(entry.key);
    // Neither sorted nor hashed order would give this sequence; the keys come as they stand in the
    // text.
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m", "list", "empty"}));
    std::vector<int> items;
    for (auto entry : doc->root()["list"])
        items.push_back(entry.value.asInt());
    EXPECT_EQ(items, (std::vector<int>{5, 6, 7}));
    // Counts the values visited in an empty object and in the number 1. Both loops must end
    // without a single step.
    int n = 0;
    for (auto entry : doc->root()["empty"])
        n += entry.value.exists();
    for (auto entry : doc->root()["z"]) // not a container
        n += entry.value.exists();
    EXPECT_EQ(n, 0);
}

// The gathered members answer exactly what the object answers: the first of a
// repeated name, names that share a length or a first letter told apart, the
// empty name, objects too large for the table, and non-objects.
TEST(Json, GatheredMembersAnswerWhatTheObjectAnswers) {
    std::string wide = "{";
    // Builds 40 members, k0 to k39, whose values equal their numbers. The k3 appended afterwards
    // repeats a name with -3, so a look-up that let the last one win would be noticed.
    for (int i = 0; i < 40; ++i)
        wide += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    wide += ",\"k3\":-3}";
    const std::vector<std::string> texts = {
        R"({"Name":"a","Nbme":"b","Tag":7,"Tag":8,"":"empty","Size":{"X":2},"N":1})",
        wide,
        R"({})",
        R"([1,2,3])",
        R"("text")",
    };
    // The near misses matter most: "Nbme" has the length and first letter of "Name", "Nam" is a
    // prefix of it, "Names" extends it, and "k40" is one past the last wide key.
    const std::vector<std::string> keys = {"Name", "Nbme", "Nam", "Names", "Tag", "",
                                           "Size", "N",    "k0",  "k3",    "k39", "k40"};
    for (const std::string& text : texts) {
        auto doc = JsonDocument::parse(text);
        ASSERT_TRUE(doc) << text;
        const JsonValue object = doc->root();
        const eng::JsonMembers members(object);
        for (const std::string& key : keys) {
            // Cuts the text to 40 characters so that a failure in the wide object stays readable.
            SCOPED_TRACE(text.substr(0, 40) + " / " + key);
            EXPECT_EQ(members[key].type(), object[key].type());
            EXPECT_EQ(members.has(key), object.has(key));
            // No text holds -99, so a member found on one side and missed on the other cannot pass
            // as equal.
            EXPECT_EQ(members.getInt(key, -99), object.getInt(key, -99));
            EXPECT_EQ(members.getString(key, "-"), object.getString(key, "-"));
            // Goes one level deeper: for "Size" in the first text both sides must reach 2,
            // elsewhere both must fall back to -1.
            EXPECT_EQ(members[key]["X"].asInt(-1), object[key]["X"].asInt(-1));
        }
    }
    // Equal answers could still be equally wrong, so a few are also checked against fixed values:
    // the first Tag is 7, not 8, and the first k3 is 3, not -3.
    auto doc = JsonDocument::parse(texts[0]);
    const eng::JsonMembers members(doc->root());
    EXPECT_EQ(members.getInt("Tag"), 7);
    EXPECT_EQ(members.getString("Nbme"), "b");
    EXPECT_EQ(members.getString(""), "empty");
    EXPECT_FALSE(members.has("Nam"));
    auto wideDoc = JsonDocument::parse(wide);
    EXPECT_EQ(eng::JsonMembers(wideDoc->root()).getInt("k3"), 3);
    EXPECT_EQ(eng::JsonMembers(wideDoc->root()).getInt("k39"), 39);
}

// A member after values of every kind is found: look-ups step over nested
// containers, numbers of each width, strings, booleans and null alike.
TEST(Json, LooksPastValuesOfEveryKind) {
    // Nine members of different kinds and widths come before or make up the end of this object,
    // with "last" at position 8, so reaching it means skipping all the others correctly.
    auto doc =
        JsonDocument::parse(R"({"o":{"a":{"b":[1,{"c":2}]},"d":[]},"i":-5,"u":18446744073709551615,
        "f":2.5,"s":"x","t":true,"n":null,"e":[[],{}],"last":{"X":1,"Y":2,"X":3}})");
    ASSERT_TRUE(doc);
    const JsonValue root = doc->root();
    EXPECT_EQ(root["last"]["Y"].asInt(), 2);
    EXPECT_EQ(root["o"]["a"]["b"].at(1).getInt("c"), 2);
    EXPECT_EQ(root["o"]["d"].size(), 0u);
    EXPECT_EQ(root.size(), 9u);
    EXPECT_EQ(root.at(8)["X"].asInt(), 1); // object members by position too
    EXPECT_EQ(root.at(1).asInt64(), -5);
    EXPECT_FALSE(root.at(9).exists());
    // A missing value adds 100 instead of nothing, so the total is 9 only when exactly nine
    // entries come and each of them exists, the null one included.
    int visited = 0;
    for (auto entry : root)
        visited += entry.value.exists() ? 1 : 100;
    EXPECT_EQ(visited, 9);

    // Several members in one walk: the first of a repeated name, missing ones
    // missing, nothing at all from a non-object.
    const std::string_view keys[3] = {"X", "Z", "Y"};
    JsonValue found[3];
    // Answers land at the index of their key, whatever the order in the object: Y is asked third
    // and found third.
    root["last"].getMembers(keys, found, 3);
    EXPECT_EQ(found[0].asInt(), 1);
    EXPECT_FALSE(found[1].exists());
    EXPECT_EQ(found[2].asInt(), 2);
    // found still holds 1 and 2 from the call before, so this also shows that old answers are
    // overwritten when the value is an array.
    root["e"].getMembers(keys, found, 3);
    EXPECT_FALSE(found[0].exists() || found[1].exists() || found[2].exists());
    root["missing"].getMembers(keys, found, 3);
    EXPECT_FALSE(found[0].exists());
}

TEST(Json, HugeNumbersSaturateInsteadOfOverflowing) {
    auto doc = JsonDocument::parse(R"([1e300, -1e300, 18446744073709551615])");
    ASSERT_TRUE(doc);
    // Converting 1e300 straight to an int would be undefined in C++; the reader clamps to the
    // nearest limit. The last number is 2^64 - 1, above the largest int64_t, so it is clamped too.
    EXPECT_EQ(doc->root().at(0).asInt(), INT32_MAX);
    EXPECT_EQ(doc->root().at(1).asInt(), INT32_MIN);
    EXPECT_EQ(doc->root().at(2).asInt64(), INT64_MAX);
}

TEST(Json, BrokenInputGivesNullAndAReason) {
    // Covers text that stops too early, a member without a value, a closing brace too many after a
    // complete object, and a literal cut short.
    for (const char* text : {"", "{", "{\"a\":}", "[1,2", "{\"a\":1}}", "nul"}) {
        std::string error;
        EXPECT_EQ(JsonDocument::parse(text, &error), nullptr) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(Json, StringsInsideStringsParseAsTheirOwnDocument) {
    auto outer = JsonDocument::parse(R"({"customProperty":"{\"JsonFile\":\"a.json\"}"})");
    ASSERT_TRUE(outer);
    // getString() has already removed the outer escapes, so the inner parser sees ordinary quotes.
    auto inner = JsonDocument::parse(outer->root().getString("customProperty"));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->root().getString("JsonFile"), "a.json");
}

TEST(Json, ParsesAFileThroughTheSearchPathsAndRefusesMissingOrBrokenOnes) {
    testsupport::TempDir dir;
    auto& files = eng::FileUtils::instance();
    ASSERT_TRUE(files.writeFile(dir.file("ui.json"), R"({"name":"root","children":[1,2]})"));
    ASSERT_TRUE(files.writeFile(dir.file("broken.json"), R"({"name":)"));
    // In front, so that this directory is searched before any other for ui.json.
    files.addSearchPath(dir.str(), /*front=*/true);
    auto doc = JsonDocument::parseFile("ui.json");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->root().getString("name"), "root");
    EXPECT_EQ(doc->root()["children"].size(), 2u);
    std::string error;
    EXPECT_EQ(JsonDocument::parseFile("absent.json", &error), nullptr);
    EXPECT_NE(error.find("absent.json"), std::string::npos);
    // Emptied so that the message of the absent file cannot satisfy the next check.
    error.clear();
    EXPECT_EQ(JsonDocument::parseFile("broken.json", &error), nullptr);
    EXPECT_FALSE(error.empty());
    // FileUtils outlives the test; without this, later tests would search a directory that is
    // gone.
    files.setSearchPaths({});
}

TEST(Json, FileParsesTellAnUnreadableFileFromOneThatIsNotJson) {
    testsupport::TempDir dir;
    auto& files = eng::FileUtils::instance();
    ASSERT_TRUE(files.writeFile(dir.file("ui.json"), R"({"name":"root","children":[1,2]})"));
    ASSERT_TRUE(files.writeFile(dir.file("empty.json"), ""));
    ASSERT_TRUE(files.writeFile(dir.file("text.json"), "just words"));
    ASSERT_TRUE(files.writeFile(dir.file("cut.json"), R"({"name":"ro)"));
    ASSERT_TRUE(files.createDirectory(dir.file("folder.json")));
    using FileError = JsonDocument::FileError;
    struct Case {
        std::string name;
        FileError why;
    };
    // Found files are asked for both by bare name through the search path and by full path. A
    // folder counts as unreadable, while a file that opens but holds no valid JSON counts as
    // malformed.
    const std::vector<Case> cases = {
        {"ui.json", FileError::None},           {dir.file("ui.json"), FileError::None},
        {"absent.json", FileError::Unreadable}, {dir.file("absent.json"), FileError::Unreadable},
        {"folder.json", FileError::Unreadable}, {"", FileError::Unreadable},
        {"empty.json", FileError::Malformed},   {"text.json", FileError::Malformed},
        {"cut.json", FileError::Malformed},
    };
    files.addSearchPath(dir.str(), /*front=*/true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting values that differ from a successful result: "stale" must be replaced on
        // failure, and why must be set to None on success.
        std::string error = "stale";
        FileError why = FileError::Malformed;
        auto doc = JsonDocument::parseFile(c.name, &error, &why);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(doc != nullptr, c.why == FileError::None);
        if (doc) {
            EXPECT_EQ(doc->root().getString("name"), "root");
            EXPECT_EQ(doc->root()["children"].at(1).asInt(), 2);
        } else {
            EXPECT_NE(error, "stale");
            EXPECT_FALSE(error.empty());
        }
        // What a parse of the same bytes answers.
        std::string text;
        // Where the bytes can be read separately, parsing them as text must succeed or fail just
        // as parseFile() did.
        if (files.readFile(c.name, text)) {
            EXPECT_EQ(JsonDocument::parse(text) != nullptr, doc != nullptr);
        }
    }
    files.setSearchPaths({});
}

TEST(Json, PaddedBytesParseAsTheSameTextDoes) {
    const std::vector<std::string> texts = {R"({"a":[1,2.5,"x"],"b":{"c":null}})",
                                            "[]",
                                            "7",
                                            R"("only a string")",
                                            "",
                                            "{",
                                            "[1,]",
                                            "nul"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::vector<char> padded(text.begin(), text.end());
        // parsePadded() gets the length without the padding, so the buffer carries kPadding zero
        // bytes beyond it. For "[]" that is 2 bytes of text plus kPadding.
        padded.resize(text.size() + JsonDocument::kPadding, '\0');
        std::string plainError, paddedError;
        auto plain = JsonDocument::parse(text, &plainError);
        auto fromPadded = JsonDocument::parsePadded(padded.data(), text.size(), &paddedError);
        ASSERT_EQ(plain != nullptr, fromPadded != nullptr);
        // Compared on success too, where both messages must be the same.
        EXPECT_EQ(plainError, paddedError);
        if (!plain) continue;
        EXPECT_EQ(plain->root().type(), fromPadded->root().type());
        EXPECT_EQ(plain->root().size(), fromPadded->root().size());
        // Holds a real string, "x", for the first text; for the others that parse, both sides look
        // up something missing.
        EXPECT_EQ(plain->root()["a"].at(2).asString(), fromPadded->root()["a"].at(2).asString());
    }
}

} // namespace
