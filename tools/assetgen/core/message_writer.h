#pragma once
// Message tables: an "XML_TABLE" element holding one empty element per row,
// each with its "Key" attribute first and its "Text" attribute.
#include <string>
#include <vector>

namespace assetgen {

struct Message {
    std::string key, text;
};

std::string writeMessageTable(const std::vector<Message>& rows);

} // namespace assetgen
