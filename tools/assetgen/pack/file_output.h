#pragma once
// Writes the pack's files under an output folder. A file whose bytes did not
// change is left alone (its time stamp too), and files an earlier run wrote
// that this run no longer makes are removed, using the list of written files
// kept in the folder (".assetgen-files"). Nothing else in the folder is touched.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace assetgen {

class FileOutput {
  public:
    explicit FileOutput(std::filesystem::path root);

    bool write(const std::string& path, const std::vector<uint8_t>& bytes);
    // Removes the stale files and records this run's list.
    bool finish();

    size_t changed() const { return changed_; }
    size_t unchanged() const { return unchanged_; }
    size_t removed() const { return removed_; }
    const std::vector<std::string>& errors() const { return errors_; }

    static constexpr const char* kRecordName = ".assetgen-files";

  private:
    std::filesystem::path root_;
    std::set<std::string> written_;
    size_t changed_ = 0, unchanged_ = 0, removed_ = 0;
    std::vector<std::string> errors_;
};

// The whole file, or false when it cannot be read.
bool readFile(const std::filesystem::path& path, std::vector<uint8_t>& out);

} // namespace assetgen
