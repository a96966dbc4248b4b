#pragma once
// Property lists (the XML form): particle files, sprite-frame lists, path files.
//
// A parsed plist is a tree of PlistValue: dict, array, string, integer, real,
// bool, date and data (base64 decoded). Look-ups never fail loudly: a missing
// key, an index past the end or a value of another kind answers a missing
// value, and the typed getters answer their fallback. Numbers read either way
// (an integer as a real, a real as an integer, truncated), and a string that
// holds a whole number reads as that number, as editors write some numbers as
// strings. Dict entries keep their file order; when a key repeats, look-up
// finds the first. Values own their data and may be copied or moved freely.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class PlistValue {
  public:
    enum class Type { Missing, Dict, Array, String, Integer, Real, Bool, Date, Data };
    using Entry = std::pair<std::string, PlistValue>;

    PlistValue() = default;
    static PlistValue string(std::string text);
    static PlistValue integer(int64_t value);
    static PlistValue real(double value);
    static PlistValue boolean(bool value);
    // Seconds since 1970-01-01 UTC.
    static PlistValue date(double seconds);
    static PlistValue data(std::vector<unsigned char> bytes);
    static PlistValue dict(std::vector<Entry> entries = {});
    static PlistValue array(std::vector<PlistValue> items = {});

    Type type() const { return type_; }
    bool exists() const { return type_ != Type::Missing; }
    bool isDict() const { return type_ == Type::Dict; }
    bool isArray() const { return type_ == Type::Array; }
    bool isString() const { return type_ == Type::String; }
    bool isNumber() const { return type_ == Type::Integer || type_ == Type::Real; }

    // Dict member by key.
    const PlistValue& operator[](std::string_view key) const;
    const PlistValue& get(std::string_view key) const { return (*this)[key]; }
    bool has(std::string_view key) const { return (*this)[key].exists(); }
    // Array item, or dict value, by position.
    const PlistValue& at(size_t index) const;
    // Items of an array or entries of a dict; 0 for anything else.
    size_t size() const;
    // The entries of a dict / the items of an array, in file order (empty otherwise).
    const std::vector<Entry>& entries() const { return entries_; }
    const std::vector<PlistValue>& items() const { return items_; }

    int asInt(int fallback = 0) const;
    int64_t asInt64(int64_t fallback = 0) const;
    float asFloat(float fallback = 0) const;
    double asDouble(double fallback = 0) const;
    // Bool values, numbers (non-zero) and the strings "true"/"false"/"YES"/"NO".
    bool asBool(bool fallback = false) const;
    // The text of a string, or the fallback. The view lives as long as the value.
    std::string_view asString(std::string_view fallback = {}) const;
    // Seconds since 1970-01-01 UTC of a date, or the fallback.
    double asDate(double fallback = 0) const;
    // The bytes of a data value (empty for anything else).
    const std::vector<unsigned char>& asData() const { return data_; }

    // Convenience: member look-up with a typed fallback.
    int getInt(std::string_view key, int fallback = 0) const {
        return (*this)[key].asInt(fallback);
    }
    float getFloat(std::string_view key, float fallback = 0) const {
        return (*this)[key].asFloat(fallback);
    }
    bool getBool(std::string_view key, bool fallback = false) const {
        return (*this)[key].asBool(fallback);
    }
    std::string_view getString(std::string_view key, std::string_view fallback = {}) const {
        return (*this)[key].asString(fallback);
    }

  private:
    // A number held by a string, if it is one.
    bool numberFromString(double& out) const;

    Type type_ = Type::Missing;
    int64_t integer_ = 0;
    double real_ = 0;
    bool bool_ = false;
    std::string text_;
    std::vector<unsigned char> data_;
    std::vector<PlistValue> items_;
    std::vector<Entry> entries_;
};

// The value of an XML plist (its one top element, or a bare value element).
// A missing value on malformed input; the reason goes to `error` when given.
PlistValue parsePlist(std::string_view xml, std::string* error = nullptr);
// The same for a file read through the file utilities (search paths apply),
// with a log line when it is missing or malformed.
PlistValue readPlistFile(std::string_view name, std::string* error = nullptr);

} // namespace eng
