/*
 * Reads a whole file into a string and cuts the folder part off a path.
 */
#include "skeleton/file_text.h"

#include <fstream>
#include <iterator>

namespace skel {

std::optional<std::string> readFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

std::string folderOf(const std::string& path) {
    // Only '/' separates: "a/b.json" gives "a", and "/b.json" gives an empty folder.
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace skel
