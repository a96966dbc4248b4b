#include "core/message_writer.h"

namespace assetgen {
namespace {
// Attribute text with the five entities, and line breaks and tabs as character
// references, which XML readers keep (a raw line break in an attribute may be
// read as a space).
std::string attribute(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '\t':
            out += "&#9;";
            break;
        default:
            out += c;
        }
    }
    return out;
}
} // namespace

std::string writeMessageTable(const std::vector<Message>& rows) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XML_TABLE>\n";
    for (const Message& m : rows)
        out += "    <MessageTemplate Key=\"" + attribute(m.key) + "\" Text=\"" + attribute(m.text) +
               "\"/>\n";
    out += "</XML_TABLE>\n";
    return out;
}

} // namespace assetgen
