/*
 * Reads an XML asset through FileUtils and parses it into the caller's document.
 */
#include "engine/xml_file.h"

#include "engine/file_utils.h"
#include "engine/log.h"

namespace eng {

bool loadXmlFile(std::string_view name, tinyxml2::XMLDocument& doc, std::string* error) {
    std::string text;
    std::string why;
    if (!FileUtils::instance().readFile(name, text)) {
        why = "cannot read the file";
    } else if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        why = std::string("not XML: ") + doc.ErrorStr();
        ENG_WARN("Xml", "%.*s: %s", static_cast<int>(name.size()), name.data(), why.c_str());
    } else {
        return true;
    }
    // Clearing also resets the parser's error, so the text from ErrorStr has to be copied into
    // `why` before this.
    doc.Clear();
    if (error) *error = std::move(why);
    return false;
}

} // namespace eng
