// assetgen: writes the sample asset pack, lists what it holds, or checks a pack.
//
//   assetgen --out DIR [--fonts DIR] [--area NAME]   write the pack (then check it)
//   assetgen --check DIR [--fonts DIR]               list what DIR lacks; non-zero if anything
//   assetgen --list                                  print the manifest
#include "pack/area_registry.h"
#include "pack/file_output.h"
#include "pack/pack.h"
#include "pack/pack_checker.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: assetgen --out DIR [--fonts DIR] [--area NAME]\n"
                         "       assetgen --check DIR [--fonts DIR]\n"
                         "       assetgen --list\n");
    return 2;
}

void printErrors(const std::vector<std::string>& errors) {
    for (const std::string& e : errors)
        std::fprintf(stderr, "assetgen: %s\n", e.c_str());
}

int reportCheck(const assetgen::CheckReport& report, const std::string& dir) {
    for (const std::string& p : report.problems)
        std::printf("%s\n", p.c_str());
    if (report.ok()) {
        std::printf("assetgen: %s holds all %zu files of the manifest with every name\n",
                    dir.c_str(), report.filesChecked);
        return 0;
    }
    std::printf("assetgen: %zu problem(s) in %s\n", report.problems.size(), dir.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string out, check, area;
    bool list = false;
    assetgen::PackOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (arg == "--out") {
            if (!value(out)) return usage();
        } else if (arg == "--check") {
            if (!value(check)) return usage();
        } else if (arg == "--fonts") {
            if (!value(options.fontDirectory)) return usage();
        } else if (arg == "--area") {
            if (!value(area)) return usage();
        } else if (arg == "--list") {
            list = true;
        } else {
            return usage();
        }
    }
    if (out.empty() == check.empty() && !list) return usage();

    const auto start = std::chrono::steady_clock::now();
    assetgen::Pack pack(options);
    assetgen::describeAreas(pack, area);
    bool ok = pack.errors().empty();
    // A single area may name files of others; check references on the whole pack only.
    if (area.empty()) ok = pack.checkReferences() && ok;
    if (!ok) {
        printErrors(pack.errors());
        return 1;
    }
    if (list) {
        std::fputs(pack.manifest().listing().c_str(), stdout);
        return 0;
    }
    if (!check.empty()) return reportCheck(assetgen::checkPack(pack.manifest(), check), check);

    assetgen::FileOutput output(out);
    bool produced = pack.produce(
        [&](const std::string& path, const assetgen::Bytes& bytes) { output.write(path, bytes); });
    bool finished = area.empty() ? output.finish() : output.errors().empty();
    if (!produced || !finished) {
        printErrors(pack.errors());
        printErrors(output.errors());
        return 1;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("assetgen: %zu files in %s (%zu changed, %zu removed) in %.0f ms\n",
                output.changed() + output.unchanged(), out.c_str(), output.changed(),
                output.removed(), ms);
    if (!area.empty()) return 0;
    // The pack we made passes our own lint, or the build stops here.
    assetgen::CheckReport report = assetgen::checkPack(pack.manifest(), out);
    if (!report.ok()) return reportCheck(report, out);
    return 0;
}
