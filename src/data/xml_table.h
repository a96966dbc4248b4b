#pragma once
// A table file in XML: an "XML_TABLE" element holding one element per row,
// each row's attributes copied as text. The row's key is the value of its first
// attribute; a later row with a key already seen is dropped, and an element
// without attributes has no key and is skipped.
//
//   <XML_TABLE>
//     <Row Key="tips:love" Text="..."/>
//   </XML_TABLE>
//
// A missing, empty or malformed file, or one without "XML_TABLE", gives an
// empty table and a log line. An element that repeats an attribute name is not
// well-formed XML, so such a file is refused as a whole.
#include <map>
#include <string>
#include <string_view>

// One row: attribute name to value, both text.
class XmlTableAttributes {
  public:
    using Map = std::map<std::string, std::string, std::less<>>;

    // Keeps the first value when a name repeats.
    void add(std::string name, std::string value);
    const Map& attributes() const { return attributes_; }

    // The value, or empty text when absent.
    std::string convertToString(std::string_view name) const;
    // The leading decimal integer (as atoi, clamped to the int range); 0 when
    // empty or absent.
    int convertToInt(std::string_view name) const;
    // The value read as a decimal floating-point number (as strtod); 0 when
    // empty or absent.
    float convertToFloat(std::string_view name) const;
    // True when convertToInt is non-zero or the value is exactly "true".
    bool convertToBool(std::string_view name) const;

  private:
    const std::string* find(std::string_view name) const;

    Map attributes_;
};

class XmlTable {
  public:
    using Rows = std::map<std::string, XmlTableAttributes, std::less<>>;

    XmlTable() = default;
    virtual ~XmlTable() = default;
    XmlTable(const XmlTable&) = delete;
    XmlTable& operator=(const XmlTable&) = delete;

    // Reads the file through the asset search paths and takes its rows; false
    // (with a log line) when the table stays empty. Once per object.
    bool parse(std::string_view path);
    // The same over bytes already in memory; `name` is for the log.
    bool parseText(std::string_view bytes, std::string_view name);

    // All rows, in key order.
    const Rows& queryAttributes() const { return rows_; }
    // The row with that key, or null.
    const XmlTableAttributes* queryAttribute(std::string_view key) const;

  private:
    bool claimParse(std::string_view name);
    bool takeRows(std::string_view bytes, std::string_view name);

    Rows rows_;
    bool parsed_ = false;
};
