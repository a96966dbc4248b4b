#pragma once
// A small DOM-style JSON reader, the one the layout and skeleton code use.
//
// A JsonDocument owns a parsed tree; JsonValue is a cheap view into it, valid
// while the document lives. Look-ups never fail loudly: a missing member, an
// index past the end or a value of another type answers a "missing" value and
// the typed getters answer their fallback. Members iterate in file order.
// Documents are independent, so worker threads may each parse their own.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class JsonDocument;
class JsonIterator;

class JsonValue {
  public:
    enum class Type { Missing, Null, Object, Array, String, Number, Bool };

    JsonValue() = default;

    Type type() const;
    bool exists() const { return type() != Type::Missing; }
    bool isNull() const { return type() == Type::Null; }
    bool isObject() const { return type() == Type::Object; }
    bool isArray() const { return type() == Type::Array; }
    bool isString() const { return type() == Type::String; }
    bool isNumber() const { return type() == Type::Number; }
    bool isBool() const { return type() == Type::Bool; }

    // Member by exact name (the first one when a name repeats).
    JsonValue operator[](std::string_view key) const;
    JsonValue get(std::string_view key) const { return (*this)[key]; }
    bool has(std::string_view key) const { return (*this)[key].exists(); }
    // Several members found in one walk over the object: out[i] is the first member
    // named keys[i] (missing when there is none, or when this is no object).
    // Readers of small objects ({"X", "Y"}, {"R", "G", "B"}) walk them once this way.
    void getMembers(const std::string_view* keys, JsonValue* out, size_t count) const;
    // Array item, or object member, by position.
    JsonValue at(size_t index) const;
    // Items of an array or members of an object; 0 for anything else.
    size_t size() const;

    // Numbers read either way: an int member read as float, a float read as int (truncated).
    int asInt(int fallback = 0) const;
    int64_t asInt64(int64_t fallback = 0) const;
    float asFloat(float fallback = 0) const;
    double asDouble(double fallback = 0) const;
    // The fallback when missing or null; true only for JSON true otherwise.
    bool asBool(bool fallback = false) const;
    // The text of a string, or the fallback. The view lives as long as the document.
    std::string_view asString(std::string_view fallback = {}) const;
    std::string asStdString(std::string_view fallback = {}) const {
        return std::string(asString(fallback));
    }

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

    // Iteration over members (objects) or items (arrays), in file order.
    JsonIterator begin() const;
    JsonIterator end() const;

  private:
    friend class JsonDocument;
    friend class JsonIterator;
    friend class JsonMembers;
    JsonValue(const uint64_t* tape, const uint8_t* strings, uint32_t index)
        : tape_(tape), strings_(strings), index_(index) {}
    // A place in the parsed document's tape (its words and its string buffer);
    // no tape: a missing value.
    const uint64_t* tape_ = nullptr;
    const uint8_t* strings_ = nullptr;
    uint32_t index_ = 0;
};

struct JsonEntry {
    std::string_view key; // empty for array items
    JsonValue value;
};

class JsonIterator {
  public:
    JsonEntry operator*() const;
    JsonIterator& operator++();
    bool operator==(const JsonIterator& o) const;
    bool operator!=(const JsonIterator& o) const { return !(*this == o); }

  private:
    friend class JsonValue;
    const uint64_t* tape_ = nullptr;
    const uint8_t* strings_ = nullptr;
    uint32_t at_ = 0;    // the item, or the member's name
    uint32_t close_ = 0; // the container's closing word: the end
    bool object_ = false;
};

// The members of one object gathered once, for readers that ask the same object
// for many members, most of them missing (a layout node is asked for some thirty):
// a look-up compares lengths in a small table instead of walking the parsed tree.
// The answers are the object's own (the first member when a name repeats; nothing
// for a non-object), valid while the document lives.
class JsonMembers {
  public:
    explicit JsonMembers(const JsonValue& object);
    JsonMembers(const JsonMembers&) = delete;
    JsonMembers& operator=(const JsonMembers&) = delete;

    const JsonValue& value() const { return object_; }
    // Inline so that a name asked for and missing, the common case, costs a test of
    // its mask bit (folded to a constant for a literal name).
    JsonValue operator[](std::string_view key) const {
        if (!overflow_ && !(mask_ & (uint64_t{1} << maskBitIndex(key)))) return {};
        return find(key);
    }
    bool has(std::string_view key) const { return (*this)[key].exists(); }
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
    // One bit of a 64-bit mask per name length and first letter.
    static constexpr unsigned maskBitIndex(std::string_view name) {
        const unsigned first = name.empty() ? 0u : static_cast<unsigned char>(name[0]);
        return static_cast<unsigned>((name.size() * 7 + first) & 63);
    }
    JsonValue find(std::string_view key) const;
    // More members than this (no node object comes near) are looked up in the object.
    static constexpr size_t kTableSize = 32;
    JsonValue object_;
    size_t count_ = 0;
    bool overflow_ = false;
    uint64_t mask_ = 0; // the names' bits (length and first letter)
    // Filled up to count_ only: the table is made for every node a layout reads.
    const char* keys_[kTableSize];
    uint32_t lengths_[kTableSize];
    uint32_t values_[kTableSize]; // where each member's value is on the tape
    // The first member of each mask bit, valid where the bit is set: a look-up
    // compares one name, and walks the table only when two names share a bit.
    uint8_t firstOfBit_[64];
};

class JsonDocument {
  public:
    ~JsonDocument();
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    // Null on malformed input; the reason goes to `error` when given.
    static std::unique_ptr<JsonDocument> parse(std::string_view text, std::string* error = nullptr);
    // Readable bytes a buffer given to parsePadded must have after its end.
    static constexpr size_t kPadding = 64;
    // The same for bytes followed by kPadding readable bytes (a file read with
    // FileUtils::readFilePadded), parsed where they lie instead of copied first.
    static std::unique_ptr<JsonDocument> parsePadded(const char* data, size_t size,
                                                     std::string* error = nullptr);

    enum class FileError { None, Unreadable, Malformed };
    // The same for a whole file read through the file utilities (search paths
    // apply), straight into a padded buffer; null when the file is missing or
    // malformed, which `why` tells apart (None on success).
    static std::unique_ptr<JsonDocument>
    parseFile(std::string_view name, std::string* error = nullptr, FileError* why = nullptr);
    JsonValue root() const { return root_; }

  private:
    JsonDocument();
    static std::unique_ptr<JsonDocument> parseBytes(const char* data, size_t size, bool padded,
                                                    std::string* error);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    JsonValue root_;
};

} // namespace eng
