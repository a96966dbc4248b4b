/*
 * Loads an XML file or an in-memory buffer into a map of rows and converts a row's text attributes
 * on request. Both entry points first claim the object's single parse, then hand the bytes to one
 * routine, which lets tinyxml2 build a document and copies the names and values out of it. Lookups
 * return pointers into the maps, so a row found in a table must not be used after the table is
 * gone. The conversions share one lookup and turn an absent attribute into empty text, zero or
 * false.
 */
#include "data/xml_table.h"

#include "engine/file_utils.h"
#include "engine/log.h"

#include <tinyxml2.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {
constexpr const char* kTag = "XmlTable";
} // namespace

void XmlTableAttributes::add(std::string name, std::string value) {
    attributes_.try_emplace(std::move(name), std::move(value));
}

const std::string* XmlTableAttributes::find(std::string_view name) const {
    auto it = attributes_.find(name);
    return it == attributes_.end() ? nullptr : &it->second;
}

std::string XmlTableAttributes::convertToString(std::string_view name) const {
    const std::string* value = find(name);
    return value ? *value : std::string();
}

int XmlTableAttributes::convertToInt(std::string_view name) const {
    const std::string* value = find(name);
    if (!value || value->empty()) return 0;
    // atoi without its undefined behaviour on overflow.
    long long n = std::strtoll(value->c_str(), nullptr, 10);
    // strtoll saturates at the long long limits, so huge input still reaches these clamps:
    // "3000000000" gives INT_MAX, "12abc" gives 12 and "abc" gives 0.
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

float XmlTableAttributes::convertToFloat(std::string_view name) const {
    const std::string* value = find(name);
    if (!value || value->empty()) return 0;
    // "1e39" fits a double but not a float, and converting it directly would be undefined, hence
    // the range check before the cast.
    double d = std::strtod(value->c_str(), nullptr);
    // Beyond the float range the value saturates to an infinity.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
        return d > 0 ? std::numeric_limits<float>::infinity()
                     : -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

bool XmlTableAttributes::convertToBool(std::string_view name) const {
    // "true" reads as 0 here and is matched by the exact comparison below; "0.5" and "TRUE" fail
    // both tests.
    if (convertToInt(name) != 0) return true;
    const std::string* value = find(name);
    return value && *value == "true";
}

bool XmlTable::claimParse(std::string_view name) {
    if (parsed_) {
        ENG_WARN(kTag, "%.*s: a table is parsed once; this one already holds a file",
                 static_cast<int>(name.size()), name.data());
        return false;
    }
    // Set before any reading, so a failed attempt also uses up the object's one parse.
    parsed_ = true;
    return true;
}

bool XmlTable::parse(std::string_view path) {
    if (!claimParse(path)) return false;
    std::string bytes;
    if (!eng::FileUtils::instance().readFile(path, bytes)) {
        ENG_WARN(kTag, "%.*s: cannot be read; the table stays empty", static_cast<int>(path.size()),
                 path.data());
        return false;
    }
    return takeRows(bytes, path);
}

bool XmlTable::parseText(std::string_view bytes, std::string_view name) {
    return claimParse(name) && takeRows(bytes, name);
}

bool XmlTable::takeRows(std::string_view bytes, std::string_view name) {
    const int nameLength = static_cast<int>(name.size());
    if (bytes.empty()) {
        ENG_WARN(kTag, "%.*s: empty; the table stays empty", nameLength, name.data());
        return false;
    }
    tinyxml2::XMLDocument doc;
    if (doc.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) {
        ENG_WARN(kTag, "%.*s: not well-formed XML (%s); the table stays empty", nameLength,
                 name.data(), doc.ErrorStr());
        return false;
    }
    const tinyxml2::XMLElement* table = doc.FirstChildElement("XML_TABLE");
    if (!table) {
        ENG_WARN(kTag, "%.*s: no XML_TABLE element; the table stays empty", nameLength,
                 name.data());
        return false;
    }
    for (const tinyxml2::XMLElement* element = table->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        const tinyxml2::XMLAttribute* first = element->FirstAttribute();
        if (!first) continue; // no key
        XmlTableAttributes row;
        for (const tinyxml2::XMLAttribute* a = first; a; a = a->Next())
            row.add(a->Name(), a->Value());
        // The key attribute is also kept inside the row, because the loop above starts at the
        // first attribute.
        rows_.try_emplace(first->Value(), std::move(row)); // the first row with a key wins
    }
    // Success means the XML_TABLE element was found, even if it held no rows.
    return true;
}

const XmlTableAttributes* XmlTable::queryAttribute(std::string_view key) const {
    auto it = rows_.find(key);
    return it == rows_.end() ? nullptr : &it->second;
}
