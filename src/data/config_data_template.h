#pragma once
// The game's fixed tables: rows looked up by a text key, kept in byte order of
// their keys, filled on the first look-up and filled again when the current
// language name changes, so every look-up reflects the language chosen.
//
// One set of statics per row type T. T provides `static void InitData()`, which
// starts with `if (!ConfigDataTemplate<T>::beginFill()) return;` and then adds
// its rows in table order with `insertRow`; the first row with a key wins.
//
// A refill deletes the old rows: row pointers and `Lis` results taken before a
// language change are dangling after it. Keep a key, not a row, across frames;
// `generation()` tells whether a fill happened since a pointer was taken.
//
// Engine thread only; there is no locking.
#include "data/config_language_setting.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

template <class T>
class ConfigDataTemplate {
  public:
    using RowMap = std::map<std::string, std::unique_ptr<T>, std::less<>>;

    // The row with that key, or null. A look-up never adds a row.
    static T* Tem(std::string_view key) {
        T::InitData();
        auto it = s_mapdata.find(key);
        return it == s_mapdata.end() ? nullptr : it->second.get();
    }

    // Every row of the group the prefix names, in key order: "Common" and
    // "Common:" both give the rows "Common:...", and a whole key gives that row.
    // The vector is shared: the next Lis of the same table overwrites it, and
    // a refill empties it.
    static std::vector<T*>& Lis(std::string prefix) {
        T::InitData();
        if (prefix.empty() || prefix.back() != ':') prefix += ':';
        s_arr.clear();
        // A row belongs when its key followed by ':' begins with the prefix.
        const std::string_view group(prefix.data(), prefix.size() - 1);
        for (auto& [key, row] : s_mapdata) {
            if (std::string_view(key).starts_with(group) &&
                (key.size() == group.size() || key[group.size()] == ':'))
                s_arr.push_back(row.get());
        }
        return s_arr;
    }

    // All rows in key order (filled first).
    static const RowMap& rows() {
        T::InitData();
        return s_mapdata;
    }

    // For InitData: false when the rows are those of the current language name;
    // otherwise deletes the old rows, records the name and answers true, and
    // the caller adds the rows.
    static bool beginFill() {
        std::string language = ConfigLanguageSetting::instance()->getCurLanguageName();
        if (s_isInstance && language == s_lastLoadLanguage) return false;
        s_isInstance = false;
        s_arr.clear();
        s_mapdata.clear();
        s_lastLoadLanguage = std::move(language);
        s_isInstance = true;
        ++s_generation;
        return true;
    }

    // Adds a row under the key; false (and the row dropped) when a row with the
    // key is already there.
    static bool insertRow(std::string key, std::unique_ptr<T> row) {
        return s_mapdata.try_emplace(std::move(key), std::move(row)).second;
    }

    // Makes the next look-up fill the table anew even under the same language
    // name (after the asset search paths changed). Rows stay valid until then.
    static void invalidate() { s_isInstance = false; }

    // Counts the fills since the process started.
    static uint64_t generation() { return s_generation; }
    // The language name the rows were filled for (empty before the first fill).
    static const std::string& loadedLanguage() { return s_lastLoadLanguage; }

  private:
    static inline RowMap s_mapdata;
    static inline std::vector<T*> s_arr;
    static inline bool s_isInstance = false;
    static inline std::string s_lastLoadLanguage;
    static inline uint64_t s_generation = 0;
};

// The tables whose rows come from an XML file (read through XmlTable). They
// keep the same statics and look-ups; only where the rows come from differs.
template <class T>
class ConfigDataTemplateXml : public ConfigDataTemplate<T> {};
