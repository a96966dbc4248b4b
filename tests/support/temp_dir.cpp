/*
 * Makes a uniquely named folder with mkdtemp and deletes it on destruction.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <system_error>

namespace testsupport {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvtest-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data()))
        path_ = made;
    else
        path_ = std::filesystem::temp_directory_path();
}

TempDir::~TempDir() {
    std::error_code ec;
    // After a failed mkdtemp, path_ is the shared temp folder itself, which must stay.
    if (path_ != std::filesystem::temp_directory_path())
        std::filesystem::remove_all(path_, ec);
}

} // namespace testsupport
