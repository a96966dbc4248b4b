/*
 * Finds where the last path part begins and where its extension dot lies, and cuts names only
 * between the two. Adding removes first, so "ok_001.png" given "_" and "002" becomes "ok_002.png"
 * instead of growing a second suffix.
 */
#include "framework/kv_file_suffix.h"

namespace KVUtils {

namespace {

// Where the file name starts (after the last "/"), and its last "." or npos.
size_t fileNameStart(std::string_view name) {
    const size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

size_t extensionDot(std::string_view name) {
    const size_t dot = name.rfind('.');
    // A dot in a folder name is no extension: in "v1.2/ok" the dot at 2 lies before the file
    // name's start at 5.
    return dot == std::string_view::npos || dot < fileNameStart(name) ? std::string_view::npos
                                                                      : dot;
}

} // namespace

std::string removeFileSuffix(std::string_view name, std::string_view suffix) {
    const size_t dot = extensionDot(name);
    if (suffix.empty() || dot == std::string_view::npos) return std::string(name);
    const size_t at = name.rfind(suffix);
    if (at == std::string_view::npos || at < fileNameStart(name) || at >= dot)
        return std::string(name);
    std::string out(name.substr(0, at));
    out += name.substr(dot);
    return out;
}

std::string addFileSuffix(std::string_view name, std::string_view suffix, std::string_view text) {
    const std::string base = removeFileSuffix(name, suffix);
    const size_t dot = extensionDot(base);
    if (dot == std::string_view::npos) return std::string(name);
    std::string out = base.substr(0, dot);
    out += suffix;
    out += text;
    out += base.substr(dot);
    return out;
}

} // namespace KVUtils
