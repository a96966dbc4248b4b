/*
 * Walks the manifest in path order and turns each mismatch with the folder into one line of the
 * report. An entry passes through stages: its bytes are read, inspectAsset parses them as the
 * listed kind, the names found are compared with the names listed, and the files it refers to are
 * looked up on disk. An entry that fails one of the first two stages gets a single line and skips
 * the rest.
 */
#include "pack/pack_checker.h"

#include "core/layout_kinds.h"
#include "pack/asset_inspector.h"
#include "pack/file_output.h"

#include <algorithm>
#include <set>

namespace assetgen {

CheckReport checkPack(const Manifest& manifest, const std::filesystem::path& folder) {
    CheckReport report;
    std::vector<const ManifestEntry*> entries;
    for (const ManifestEntry& e : manifest.entries())
        entries.push_back(&e);
    // Sorting pointers leaves the manifest in its own order while the report comes out by path.
    std::sort(entries.begin(), entries.end(),
              [](const ManifestEntry* a, const ManifestEntry* b) { return a->path < b->path; });

    std::set<std::string> reported; // a missing file named by several assets is said once per asset
    for (const ManifestEntry* e : entries) {
        ++report.filesChecked;
        const std::string where = e->path + ": ";
        std::vector<uint8_t> bytes;
        if (!readFile(folder / e->path, bytes)) {
            report.problems.push_back(where + "missing (" + std::string(assetKindText(e->kind)) +
                                      ")");
            continue;
        }
        Inspection found = inspectAsset(e->kind, e->path, bytes);
        if (!found.readable) {
            report.problems.push_back(where + "cannot be read as a " +
                                      std::string(assetKindText(e->kind)) + ": " + found.problem);
            continue;
        }
        for (const AssetName& want : e->names) {
            bool same = false, otherKind = false;
            int foundType = 0;
            for (const AssetName& have : found.names) {
                if (have.kind != want.kind || have.name != want.name) continue;
                if (want.kind != NameKind::Node || have.nodeType == want.nodeType) {
                    same = true;
                    break;
                }
                // No break here: a later node of the same name may still have the right type. With
                // a sprite "ok" followed by a button "ok", a wanted button passes.
                otherKind = true;
                foundType = have.nodeType;
            }
            if (same) continue;
            if (otherKind)
                report.problems.push_back(where + "node \"" + want.name + "\" is a " +
                                          std::string(nodeTypeText(foundType)) +
                                          ", the code expects a " +
                                          std::string(nodeTypeText(want.nodeType)));
            else
                report.problems.push_back(where + "lacks the " + describeName(want));
        }
        // The set folds repeats, so a file the asset names five times gives one line.
        std::set<std::string> refs(found.references.begin(), found.references.end());
        for (const std::string& r : refs) {
            std::error_code ec;
            // The error_code form does not throw; a path that cannot be examined counts as
            // lacking.
            if (!std::filesystem::is_regular_file(folder / r, ec))
                report.problems.push_back(where + "names the file \"" + r +
                                          "\", which the pack lacks");
        }
        for (const std::string& r : found.unsafeReferences)
            report.problems.push_back(where + "names \"" + r + "\", which points outside the pack");
    }
    return report;
}

} // namespace assetgen
