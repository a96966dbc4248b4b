/*
 * Brings an output folder in line with one run's set of files. Each write() notes the path in
 * `written_` and touches the disk only if the bytes differ; finish() then compares `written_` with
 * the record of the previous run, deletes what is left over and writes the new record. finish()
 * belongs after the last write(), since a file not yet written would count as stale.
 */
#include "pack/file_output.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace assetgen {

// An empty regular file is a success with empty `out`. Folders are refused up front, and the error
// code keeps a missing path from throwing.
bool readFile(const std::filesystem::path& path, std::vector<uint8_t>& out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

FileOutput::FileOutput(std::filesystem::path root) : root_(std::move(root)) {}

bool FileOutput::write(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Noted before anything can fail, so finish() does not delete the older copy of a file whose
    // rewrite failed.
    written_.insert(path);
    std::filesystem::path target = root_ / path;
    std::vector<uint8_t> old;
    if (readFile(target, old) && old == bytes) {
        ++unchanged_;
        return true;
    }
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    // Written beside and renamed, so a reader never sees half a file.
    std::filesystem::path temp = target;
    // The temporary file sits in the target's own folder, "a/b.png.part" for "a/b.png", which
    // keeps the rename within one file system.
    temp += ".part";
    {
        // The enclosing block closes the stream, flushing its buffer, before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            errors_.push_back("cannot write " + target.string());
            return false;
        }
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        errors_.push_back("cannot write " + target.string() + ": " + ec.message());
        return false;
    }
    ++changed_;
    return true;
}

bool FileOutput::finish() {
    std::vector<uint8_t> record;
    // The old record has to be read before the stream below truncates it.
    if (readFile(root_ / kRecordName, record)) {
        std::istringstream lines(std::string(record.begin(), record.end()));
        std::string line;
        while (std::getline(lines, line)) {
            // Only plain relative names that this tool wrote once.
            if (line.empty() || line.front() == '/' || line.find("..") != std::string::npos)
                continue;
            if (written_.count(line)) continue;
            std::error_code ec;
            if (std::filesystem::remove(root_ / line, ec)) ++removed_;
        }
    }
    std::string list;
    for (const std::string& p : written_)
        list += p + "\n";
    std::error_code ec;
    std::filesystem::create_directories(root_, ec);
    std::ofstream out(root_ / kRecordName, std::ios::binary | std::ios::trunc);
    out << list;
    if (!out) {
        errors_.push_back("cannot write " + (root_ / kRecordName).string());
        return false;
    }
    // Earlier write() failures count too, so one result covers the whole run.
    return errors_.empty();
}

} // namespace assetgen
