#pragma once
// A private copy of an asset pack: hard links where the file system allows,
// else copies. What one process opens in its copy is its own, whatever other
// processes read from the pack meanwhile (see opened_files.h).
#include <filesystem>
#include <string>

namespace host {

// Copies the tree under `from` into `to` (made as needed); false, with the
// reason in `error`, when a folder or a file could not be made.
bool copyPack(const std::filesystem::path& from, const std::filesystem::path& to,
              std::string& error);

} // namespace host
