/*
 * Builds JSON values in memory and turns them into text. An object is a vector of name and value
 * pairs searched from the front, which keeps members in the order they were set. dump starts write
 * at depth 0, and write calls itself for nested values, appending everything to one shared string.
 * Strings and member names pass through escapeJson, and doubles through formatNumber.
 */
#include "core/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace assetgen {

Json& Json::set(std::string_view key, Json value) {
    if (auto* obj = std::get_if<Object>(&value_)) {
        for (auto& [k, v] : *obj)
            if (k == key) {
                // Overwriting in place keeps the member's first position: setting a, b, then a
                // again still writes a before b.
                v = std::move(value);
                return *this;
            }
        obj->emplace_back(std::string(key), std::move(value));
    }
    return *this;
}

Json& Json::push(Json value) {
    if (auto* arr = std::get_if<Array>(&value_)) arr->push_back(std::move(value));
    return *this;
}

// The pointer leads into the object's own storage, so a later set that adds a member can leave it
// dangling.
const Json* Json::find(std::string_view key) const {
    if (auto* obj = std::get_if<Object>(&value_))
        for (auto& [k, v] : *obj)
            if (k == key) return &v;
    return nullptr;
}

// Counts members or elements; a string, number, bool or null gives 0.
size_t Json::size() const {
    if (auto* obj = std::get_if<Object>(&value_)) return obj->size();
    if (auto* arr = std::get_if<Array>(&value_)) return arr->size();
    return 0;
}

std::string formatNumber(double value) {
    // JSON has no text for NaN or infinity, so both become 0.
    if (!std::isfinite(value)) return "0";
    if (value == 0) return "0"; // also for -0
    char buf[64];
    // With no format given, to_chars picks the shortest text that reads back exactly, so 384.0
    // gives "384"; 64 bytes are ample for that.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

std::string escapeJson(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the control
        // character test below; the cast prevents that.
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch; // UTF-8 passes through
            }
        }
    }
    return out;
}

namespace {
void newline(std::string& out, int indent, int depth) {
    if (indent <= 0) return;
    out += '\n';
    out.append(static_cast<size_t>(indent) * depth, ' ');
}
} // namespace

void Json::write(std::string& out, int indent, int depth) const {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                out += "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                out += v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, int64_t>) {
                out += std::to_string(v);
            } else if constexpr (std::is_same_v<T, double>) {
                out += formatNumber(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                out += '"';
                out += escapeJson(v);
                out += '"';
            } else if constexpr (std::is_same_v<T, Array>) {
                // Empty arrays and objects return early, or the newline before the closing bracket
                // would split them over two lines.
                if (v.empty()) {
                    out += "[]";
                    return;
                }
                out += '[';
                for (size_t i = 0; i < v.size(); ++i) {
                    if (i) out += ',';
                    newline(out, indent, depth + 1);
                    v[i].write(out, indent, depth + 1);
                }
                newline(out, indent, depth);
                out += ']';
            } else {
                if (v.empty()) {
                    out += "{}";
                    return;
                }
                out += '{';
                for (size_t i = 0; i < v.size(); ++i) {
                    if (i) out += ',';
                    newline(out, indent, depth + 1);
                    out += '"';
                    out += escapeJson(v[i].first);
                    // Closes the name's quote too; the space after the colon is left out in
                    // single-line output.
                    out += indent > 0 ? "\": " : "\":";
                    v[i].second.write(out, indent, depth + 1);
                }
                newline(out, indent, depth);
                out += '}';
            }
        },
        value_);
}

std::string Json::dump(int indent) const {
    std::string out;
    write(out, indent, 0);
    // Indented text ends with a line break, single-line text does not.
    if (indent > 0) out += '\n';
    return out;
}

} // namespace assetgen
