#pragma once
// XML documents (tinyxml2) read through the file utilities, so the asset search
// paths decide which language's copy of a file is read.
#include <tinyxml2.h>

#include <string>
#include <string_view>

namespace eng {

// Reads and parses the file into `doc`. False with a log line (and the reason in
// `error` when given) when the file is missing, unreadable or not XML.
bool loadXmlFile(std::string_view name, tinyxml2::XMLDocument& doc, std::string* error = nullptr);

} // namespace eng
