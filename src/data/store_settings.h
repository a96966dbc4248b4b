#pragma once
// The store settings of the build: "<store>:<setting>" keys with text values,
// some with a value of their own for one language ("<key>@Chinese"). The text
// is compiled in from the settings file the build was configured with
// (config/store.settings unless KV_STORE_SETTINGS names another).
#include <map>
#include <string>
#include <string_view>

class StoreSettings {
  public:
    // Reads the settings form; a line that is not "key = value" is skipped
    // with a log line naming `source` and the line number.
    static StoreSettings parse(std::string_view text, std::string_view source);
    // The settings of this build, parsed once.
    static const StoreSettings& build();
    // The settings text this build was configured with.
    static std::string_view buildText();

    // The value for the language name ("<key>@<name>" first, then "<key>"), or
    // null when the key has no value.
    const std::string* find(std::string_view key, std::string_view languageName) const;
    size_t size() const { return values_.size(); }

  private:
    std::map<std::string, std::string, std::less<>> values_;
};
