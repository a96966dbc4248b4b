/*
 * Checks how rows of XML become a keyed table and how attribute text is read as strings, numbers
 * and booleans. Tables are filled either from text passed in directly or from a file found through
 * the shared file utilities; input that cannot be used makes both ways return false and log the
 * source's name. The table then stays empty, so look-ups on it give null. The file test changes
 * process-wide settings and puts them back at its end.
 */
#include "data/xml_table.h"
#include "engine/file_utils.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Keys come back in the table's own iteration order, which the test below expects to be sorted by
// key and not the order of the document.
std::vector<std::string> keysOf(const XmlTable& table) {
    std::vector<std::string> keys;
    for (const auto& [key, row] : table.queryAttributes())
        keys.push_back(key);
    return keys;
}

TEST(XmlTable, RowsAreKeyedByTheirFirstAttributeAndTheFirstOfAKeyWins) {
    XmlTable table;
    ASSERT_TRUE(table.parseText(R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- a comment before the table -->
<XML_TABLE>
  <Row Key="tips:love" Text="first"/>
  <Row Key="tips:love" Text="second"/>
  <Row/>
  <Other Key="b:1" Text="any element name"/>
  <Row Text="no key attribute first" Key="c:1"/>
  <Row Key="a:1" Text="&lt;escaped&gt; &amp; &#x4E2D;"><Nested Key="ignored"/></Row>
  text between rows
</XML_TABLE>
<XML_TABLE><Row Key="z:second table"/></XML_TABLE>)",
                                "inline"));
    // The row without attributes is skipped; the one whose first attribute is
    // Text is keyed by its text. Only the first XML_TABLE counts.
    EXPECT_EQ(keysOf(table),
              (std::vector<std::string>{"a:1", "b:1", "no key attribute first", "tips:love"}));
    EXPECT_EQ(table.queryAttribute("tips:love")->convertToString("Text"), "first");
    EXPECT_EQ(table.queryAttribute("b:1")->convertToString("Text"), "any element name");
    EXPECT_EQ(table.queryAttribute("a:1")->convertToString("Text"), "<escaped> & \xE4\xB8\xAD");
    // Only the first attribute is the key. Key comes second in this row, so it stays an ordinary
    // attribute to read, and "c:1" finds no row.
    EXPECT_EQ(table.queryAttribute("no key attribute first")->convertToString("Key"), "c:1");
    EXPECT_EQ(table.queryAttribute("ignored"), nullptr);
    EXPECT_EQ(table.queryAttribute("c:1"), nullptr);
}

TEST(XmlTable, BrokenEmptyOrTablelessInputGivesAnEmptyTableAndALogLine) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The binary case passes its length because the bytes begin with a NUL: built from a plain C
    // string, it would be empty and only repeat the first case.
    const Case cases[] = {
        {"empty", ""},
        {"malformed", "<XML_TABLE><Row Key=\"a\" Text=\"unclosed/></XML_TABLE>"},
        {"truncated", "<XML_TABLE><Row Key=\"a\" Text=\"b\"/>"},
        {"other root", "<TABLE><Row Key=\"a\" Text=\"b\"/></TABLE>"},
        {"nested table", "<ROOT><XML_TABLE><Row Key=\"a\"/></XML_TABLE></ROOT>"},
        {"binary", std::string("\0\x01\xff<", 4)},
        // Not well-formed XML: the whole file is refused, not only the row.
        {"repeated attribute", "<XML_TABLE><Row Key=\"a\" Text=\"b\" Text=\"c\"/></XML_TABLE>"},
    };
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        XmlTable table;
        EXPECT_FALSE(table.parseText(c.bytes, c.name)) << c.name;
        EXPECT_TRUE(table.queryAttributes().empty()) << c.name;
        EXPECT_EQ(table.queryAttribute("a"), nullptr) << c.name;
        EXPECT_TRUE(log.contains(c.name)) << c.name;
    }
}

TEST(XmlTable, ParseReadsThroughTheSearchPathsOnce) {
    testsupport::TempDir assets;
    auto& files = eng::FileUtils::instance();
    const std::string oldRoot = files.assetRoot();
    const std::vector<std::string> oldPaths = files.searchPaths();
    // Root and search paths belong to a singleton, so the old values are saved first; later tests
    // would otherwise keep looking in this test's directory.
    files.setAssetRoot(assets.str());
    files.setSearchPaths({});
    ASSERT_TRUE(files.writeFile(assets.file("configXml/t.xml"),
                                "<XML_TABLE><Row Key=\"k\" Text=\"v\"/></XML_TABLE>"));
    {
        XmlTable table;
        EXPECT_TRUE(table.parse("configXml/t.xml"));
        EXPECT_EQ(table.queryAttribute("k")->convertToString("Text"), "v");
        testsupport::LogCapture log;
        EXPECT_FALSE(table.parse("configXml/t.xml")); // once per object
        EXPECT_TRUE(log.contains("parsed once"));
        EXPECT_EQ(table.queryAttributes().size(), 1u);
    }
    {
        testsupport::LogCapture log;
        XmlTable table;
        EXPECT_FALSE(table.parse("configXml/missing.xml"));
        EXPECT_TRUE(table.queryAttributes().empty());
        EXPECT_TRUE(log.contains("configXml/missing.xml"));
    }
    files.setAssetRoot(oldRoot);
    files.setSearchPaths(oldPaths);
}

TEST(XmlTableAttributes, ConversionsFollowTheCLibraryReaders) {
    struct Case {
        const char* value; // null: the attribute is absent
        int asInt;
        float asFloat;
        bool asBool;
    };
    // Going by the table, a value is true when it is exactly "true" or when its integer reading is
    // not zero: "0.5" reads as 0 and is false, "2.75" reads as 2 and is true. Integers stop at the
    // limits of int, so "99999999999" gives INT_MAX.
    const Case cases[] = {
        {"1", 1, 1, true},
        {"2", 2, 2, true},
        {"true", 0, 0, true},
        {"0", 0, 0, false},
        {"", 0, 0, false},
        {nullptr, 0, 0, false},
        {"yes", 0, 0, false},
        {"True", 0, 0, false},
        {"TRUE", 0, 0, false},
        {" true", 0, 0, false},
        {"-3", -3, -3, true},
        {"  7", 7, 7, true},
        {"12abc", 12, 12, true},
        {"0.5", 0, 0.5f, false},
        {"2.75", 2, 2.75f, true},
        {"1e2", 1, 100, true},
        {"0x10", 0, 16, false}, // strtod reads hexadecimal, atoi does not
        {"99999999999", INT_MAX, 99999999999.0f, true},
        {"-99999999999", INT_MIN, -99999999999.0f, true},
    };
    for (const Case& c : cases) {
        const std::string shown = c.value ? c.value : "(absent)";
        XmlTableAttributes row;
        // A second attribute with a value that no case expects shows that an absent V falls back
        // to the empty defaults and not to its neighbour's value.
        row.add("Other", "9");
        if (c.value) row.add("V", c.value);
        EXPECT_EQ(row.convertToString("V"), c.value ? c.value : "") << shown;
        EXPECT_EQ(row.convertToInt("V"), c.asInt) << shown;
        EXPECT_FLOAT_EQ(row.convertToFloat("V"), c.asFloat) << shown;
        EXPECT_EQ(row.convertToBool("V"), c.asBool) << shown;
    }
    XmlTableAttributes huge;
    // 1e39 fits a double but is beyond the largest float, about 3.4e38; -1e400 is beyond a double
    // as well. Both have to end as infinity with their sign kept.
    huge.add("V", "1e39");
    huge.add("N", "-1e400");
    huge.add("V", "2"); // a repeated name keeps the first value
    EXPECT_TRUE(std::isinf(huge.convertToFloat("V")) && huge.convertToFloat("V") > 0);
    EXPECT_TRUE(std::isinf(huge.convertToFloat("N")) && huge.convertToFloat("N") < 0);
    EXPECT_EQ(huge.convertToString("V"), "1e39");
}

} // namespace
