/*
 * Walks a tree and rebuilds it elsewhere, linking each file or, failing that, copying it. A linked
 * file shares its contents with the pack, so writing into it in place changes the pack too.
 */
#include "host/pack_copy.h"

namespace host {
namespace fs = std::filesystem;

bool copyPack(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    const fs::path root = fs::canonical(from, ec);
    if (ec) {
        error = from.string() + ": " + ec.message();
        return false;
    }
    // False without an error means that the folder was there already.
    if (!fs::create_directories(to, ec) && ec) {
        error = to.string() + ": " + ec.message();
        return false;
    }
    fs::recursive_directory_iterator it(root, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        // A folder is visited before what it holds, so the target's parent exists by now.
        const fs::path target = to / fs::relative(it->path(), root);
        if (it->is_directory(ec)) {
            fs::create_directories(target, ec);
        } else if (!ec) {
            fs::create_hard_link(it->path(), target, ec);
            // A refused link, as across file systems, is no failure yet: the copy decides.
            if (ec) {
                ec.clear();
                fs::copy_file(it->path(), target, ec);
            }
        }
        if (ec) {
            error = target.string() + ": " + ec.message();
            return false;
        }
    }
    if (ec) {
        error = root.string() + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace host
