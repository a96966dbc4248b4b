/*
 * Parses settings text into a map and looks values up with a language's own value ahead of the
 * general one. build does this once for the compiled-in text and keeps the result.
 */
#include "data/store_settings.h"

#include "engine/log.h"

namespace {

// '\r' is cut too, so Windows line ends do not stay in the values. Text of blanks alone gives an
// empty view.
std::string_view trimmed(std::string_view s) {
    const char* space = " \t\r";
    const size_t first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

} // namespace

StoreSettings StoreSettings::parse(std::string_view text, std::string_view source) {
    StoreSettings settings;
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before blank lines and comments are skipped, so the logged number fits the text.
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        const size_t equals = line.find('=');
        const std::string_view key = trimmed(line.substr(0, equals));
        // Has to come before equals + 1 is used: npos + 1 wraps to 0 and would make the whole line
        // the value.
        if (equals == std::string_view::npos || key.empty()) {
            ENG_WARN("StoreSettings", "%.*s:%d: not \"key = value\"; skipped",
                     static_cast<int>(source.size()), source.data(), lineNumber);
            continue;
        }
        // Only the first '=' divides, so "a = b=c" gives "b=c".
        if (!settings.values_.try_emplace(std::string(key), trimmed(line.substr(equals + 1)))
                 .second)
            ENG_WARN("StoreSettings", "%.*s:%d: %.*s is set twice; the first value holds",
                     static_cast<int>(source.size()), source.data(), lineNumber,
                     static_cast<int>(key.size()), key.data());
    }
    return settings;
}

const StoreSettings& StoreSettings::build() {
    static const StoreSettings settings = parse(buildText(), "store settings");
    return settings;
}

const std::string* StoreSettings::find(std::string_view key, std::string_view languageName) const {
    std::string localized(key);
    localized += '@';
    localized += languageName;
    auto it = values_.find(localized);
    if (it == values_.end()) it = values_.find(key);
    // Points into the map, so it lasts no longer than these settings. A key with an empty value is
    // found, not null.
    return it == values_.end() ? nullptr : &it->second;
}
