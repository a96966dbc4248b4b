#pragma once
// Whole files read into memory, for the readers that take text.
#include <optional>
#include <string>

namespace skel {

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> readFileText(const std::string& path);

// The folder part of a path ("" when there is none).
std::string folderOf(const std::string& path);

} // namespace skel
