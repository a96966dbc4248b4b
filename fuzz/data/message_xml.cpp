// Any bytes as a message table file: the rows, then every conversion a table
// reader makes on every attribute.
#include "data/xml_table.h"
#include "engine/log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Nothing asserts here: a fault shows itself only as a crash or a sanitizer report, so the sums
// merely use the results.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A function-local static runs its initialiser once, so the silent sink is installed on the
    // first input and serves all later ones.
    static const bool quiet = [] {
        eng::setLogSink([](eng::LogLevel, std::string_view, std::string_view) {});
        return true;
    }();
    (void)quiet;
    XmlTable table;
    table.parseText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    unsigned n = 0;
    for (const auto& [key, row] : table.queryAttributes()) {
        // Looking the key up again should reach the same row object; the address comparison only
        // adds 0 or 1.
        n += static_cast<unsigned>(key.size()) + (table.queryAttribute(key) == &row);
        n += static_cast<unsigned>(row.convertToString("Key").size() +
                                   row.convertToString("Text").size());
        for (const auto& [name, value] : row.attributes())
            n += static_cast<unsigned>(row.convertToInt(name)) + (row.convertToFloat(name) > 0) +
                 row.convertToBool(name) + static_cast<unsigned>(value.size());
    }
    (void)n;
    return 0;
}
