/*
 * Parses JSON with simdjson and answers queries by walking the result in place. A JsonDocument
 * owns the parser, and with it the tape and the string buffer; JsonValue, JsonMembers and
 * JsonIterator hold only pointers and indices into those two, so neither they nor the string views
 * they give may outlive the document. Queries on a missing value give another missing value, a
 * zero size or the caller's fallback, which lets look-ups be chained without checks.
 */
#include "engine/json.h"

#include "engine/file_utils.h"

#include <simdjson.h>

#include <cstring>
#include <new>

// Values are read straight from the parser's tape, the parsed document's public
// form: one 64-bit word per value (its kind in the top byte), a second word
// holding a number, objects and arrays as an opening word that knows where its
// closing word is, names and strings as offsets into the string buffer (a 32-bit
// length, then the bytes). Walking it directly keeps a member look-up to a few
// loads, which matters for readers that ask thousands of them per file.

namespace eng {
namespace dom = simdjson::dom;

namespace {

constexpr uint64_t kPayloadMask = 0x00FFFFFFFFFFFFFF;
constexpr uint32_t kCountMask = 0xFFFFFF; // the count in an opening word saturates here

char kindAt(const uint64_t* tape, uint32_t at) {
    return static_cast<char>(tape[at] >> 56);
}

// The word after a value: past its closing word for containers, past the
// second word for numbers.
uint32_t afterValue(const uint64_t* tape, uint32_t at) {
    switch (kindAt(tape, at)) {
    case '{':
    case '[':
        // The cast keeps the low 32 bits, dropping the item count and kind above them, so a whole
        // nested container is skipped in one step.
        return static_cast<uint32_t>(tape[at]); // the word after the closing one
    case 'l':
    case 'u':
    case 'd':
        return at + 2;
    default:
        return at + 1;
    }
}

// An opening word's closing word.
uint32_t closeOf(const uint64_t* tape, uint32_t at) {
    return static_cast<uint32_t>(tape[at]) - 1;
}

const uint8_t* stringAt(const uint64_t* tape, const uint8_t* strings, uint32_t at) {
    return strings + (tape[at] & kPayloadMask);
}

uint32_t stringLength(const uint8_t* string) {
    uint32_t length;
    // A length can start at any byte offset in the string buffer, so memcpy stands in for a
    // possibly unaligned read.
    std::memcpy(&length, string, sizeof length);
    return length;
}

const char* stringChars(const uint8_t* string) {
    return reinterpret_cast<const char*>(string + sizeof(uint32_t));
}

bool nameIs(const uint8_t* name, std::string_view key) {
    if (stringLength(name) != key.size()) return false;
    // An empty key has no first character for the comparison below to read.
    if (key.empty()) return true;
    const char* chars = stringChars(name);
    return chars[0] == key[0] && std::memcmp(chars, key.data(), key.size()) == 0;
}

template <class T>
T secondWord(const uint64_t* tape, uint32_t at) {
    T value;
    // The second word holds raw bits, so T must match the kind: 'l' is int64_t, 'u' is uint64_t
    // and 'd' is double.
    std::memcpy(&value, &tape[at + 1], sizeof value);
    return value;
}

double numberAt(const uint64_t* tape, uint32_t at, double fallback) {
    switch (kindAt(tape, at)) {
    case 'l':
        return static_cast<double>(secondWord<int64_t>(tape, at));
    case 'u':
        return static_cast<double>(secondWord<uint64_t>(tape, at));
    case 'd':
        return secondWord<double>(tape, at);
    default:
        return fallback;
    }
}

} // namespace

// Each document has its own parser, because parsing again with the same one would overwrite the
// tape that existing values point into.
struct JsonDocument::Impl {
    dom::parser parser;
};

JsonDocument::JsonDocument() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, as destroying the pointer to it requires.
JsonDocument::~JsonDocument() = default;

// simdjson may read past the end of padded text, so the padding asked of callers must cover what
// the library needs.
static_assert(JsonDocument::kPadding >= simdjson::SIMDJSON_PADDING);

std::unique_ptr<JsonDocument> JsonDocument::parseBytes(const char* data, size_t size, bool padded,
                                                       std::string* error) {
    std::unique_ptr<JsonDocument> doc(new (std::nothrow) JsonDocument);
    if (!doc) return nullptr;
    // The last argument asks simdjson to make its own padded copy, hence the negation: text that
    // is already padded is parsed without one.
    const auto err = doc->impl_->parser.parse(data, size, !padded).error();
    if (err) {
        if (error) *error = simdjson::error_message(err);
        return nullptr;
    }
    // The root value is the tape's second word, after the document's own.
    const dom::document& parsed = doc->impl_->parser.doc;
    doc->root_ = JsonValue(parsed.tape.get(), parsed.string_buf.get(), 1);
    return doc;
}

std::unique_ptr<JsonDocument> JsonDocument::parse(std::string_view text, std::string* error) {
    return parseBytes(text.data(), text.size(), false, error);
}

std::unique_ptr<JsonDocument> JsonDocument::parsePadded(const char* data, size_t size,
                                                        std::string* error) {
    return parseBytes(data, size, true, error);
}

std::unique_ptr<JsonDocument> JsonDocument::parseFile(std::string_view name, std::string* error,
                                                      FileError* why) {
    PaddedBytes bytes;
    if (!FileUtils::instance().readFilePadded(name, bytes, kPadding)) {
        if (error) *error = "cannot read " + std::string(name);
        if (why) *why = FileError::Unreadable;
        return nullptr;
    }
    // The file bytes can go when this function returns: the parser has copied names and strings
    // into its string buffer and put numbers on the tape.
    auto doc = parsePadded(bytes.data(), bytes.size(), error);
    if (why) *why = doc ? FileError::None : FileError::Malformed;
    return doc;
}

JsonValue::Type JsonValue::type() const {
    if (!tape_) return Type::Missing;
    switch (kindAt(tape_, index_)) {
    case '{':
        return Type::Object;
    case '[':
        return Type::Array;
    case '"':
        return Type::String;
    case 'l':
    case 'u':
    case 'd':
        return Type::Number;
    case 't':
    case 'f':
        return Type::Bool;
    case 'n':
        return Type::Null;
    default:
        return Type::Missing;
    }
}

JsonValue JsonValue::operator[](std::string_view key) const {
    if (!tape_ || kindAt(tape_, index_) != '{') return {};
    // Readers ask for many members of the same objects, most of them missing:
    // the length kept beside each name and its first letter rule out nearly
    // every member before a full comparison.
    const uint32_t close = closeOf(tape_, index_);
    // `at` stands on a name and its value is the next word. In {"a":1,"b":2} the object opens at 1
    // and closes at 8; "a" is at 2 and its number takes 3 and 4, so the walk goes on to "b" at 5
    // and returns the value at 6. Of duplicate names the first wins.
    for (uint32_t at = index_ + 1; at < close; at = afterValue(tape_, at + 1))
        if (nameIs(stringAt(tape_, strings_, at), key)) return {tape_, strings_, at + 1};
    return {};
}

// Looks up several keys in one walk over the object, stopping once all are found; out[i] answers
// keys[i] and stays missing when there is no such member. The keys should differ, since one member
// fills only one slot.
void JsonValue::getMembers(const std::string_view* keys, JsonValue* out, size_t count) const {
    for (size_t i = 0; i < count; ++i)
        out[i] = JsonValue();
    if (!tape_ || count == 0 || kindAt(tape_, index_) != '{') return;
    const uint32_t close = closeOf(tape_, index_);
    size_t found = 0;
    for (uint32_t at = index_ + 1; at < close && found < count; at = afterValue(tape_, at + 1)) {
        const uint8_t* name = stringAt(tape_, strings_, at);
        for (size_t i = 0; i < count; ++i) {
            // A filled slot is passed over, so a repeated name keeps its first value, as with
            // operator[].
            if (out[i].tape_ || !nameIs(name, keys[i])) continue;
            out[i] = JsonValue(tape_, strings_, at + 1);
            ++found;
            break;
        }
    }
}

// Indexes an object's members once so that find can answer many look-ups without walking the tape.
// Anything but an object leaves the table empty, and find then returns missing values.
JsonMembers::JsonMembers(const JsonValue& object) : object_(object) {
    const uint64_t* tape = object.tape_;
    if (!tape || kindAt(tape, object.index_) != '{') return;
    const uint32_t close = closeOf(tape, object.index_);
    for (uint32_t at = object.index_ + 1; at < close; at = afterValue(tape, at + 1)) {
        // Reached only when there is a member beyond the table's size; an object that exactly
        // fills it is still indexed. After an overflow find ignores the partial table and walks
        // the tape.
        if (count_ == kTableSize) {
            overflow_ = true;
            return;
        }
        const uint8_t* name = stringAt(tape, object.strings_, at);
        keys_[count_] = stringChars(name);
        lengths_[count_] = stringLength(name);
        const unsigned bit = maskBitIndex({keys_[count_], lengths_[count_]});
        // Only the first member with a given bit is recorded, since find scans forward from it.
        // Its position is stored in one byte, so kTableSize must not exceed 256.
        if (!(mask_ & (uint64_t{1} << bit))) {
            mask_ |= uint64_t{1} << bit;
            firstOfBit_[bit] = static_cast<uint8_t>(count_);
        }
        values_[count_] = at + 1;
        ++count_;
    }
}

JsonValue JsonMembers::find(std::string_view key) const {
    if (overflow_) return object_[key];
    const size_t length = key.size();
    const unsigned bit = maskBitIndex(key);
    // A clear bit proves that the name is absent; a set bit may come from another name sharing it,
    // so the names must still be compared.
    if (!(mask_ & (uint64_t{1} << bit))) return {};
    auto matches = [&](size_t i) {
        return lengths_[i] == length &&
               (length == 0 ||
                (keys_[i][0] == key[0] && std::memcmp(keys_[i], key.data(), length) == 0));
    };
    const size_t first = firstOfBit_[bit];
    if (matches(first)) return {object_.tape_, object_.strings_, values_[first]};
    for (size_t i = first + 1; i < count_; ++i) // names sharing the bit come later
        if (matches(i)) return {object_.tape_, object_.strings_, values_[i]};
    return {};
}

// Walks from the first item, so the cost grows with the index; use begin and end to visit
// everything. For an object it gives the value of the member at that position.
JsonValue JsonValue::at(size_t index) const {
    if (!tape_) return {};
    const char kind = kindAt(tape_, index_);
    if (kind != '[' && kind != '{') return {};
    const uint32_t close = closeOf(tape_, index_);
    const uint32_t step = kind == '{' ? 1 : 0; // an object's values follow their names
    size_t i = 0;
    for (uint32_t at = index_ + 1; at < close; at = afterValue(tape_, at + step), ++i)
        if (i == index) return {tape_, strings_, at + step};
    return {};
}

size_t JsonValue::size() const {
    if (!tape_) return 0;
    const char kind = kindAt(tape_, index_);
    if (kind != '[' && kind != '{') return 0;
    // The count sits in bits 32 to 55 of the opening word, below the kind. From 16777215 items on
    // it stays at that number, which therefore cannot be taken as exact.
    const uint32_t count = static_cast<uint32_t>(tape_[index_] >> 32) & kCountMask;
    if (count < kCountMask) return count;
    // A saturated count: the items are counted one by one.
    const uint32_t close = closeOf(tape_, index_);
    const uint32_t step = kind == '{' ? 1 : 0;
    size_t n = 0;
    for (uint32_t at = index_ + 1; at < close; at = afterValue(tape_, at + step))
        ++n;
    return n;
}

int JsonValue::asInt(int fallback) const {
    if (type() != Type::Number) return fallback;
    const double v = numberAt(tape_, index_, fallback);
    // Values out of range are clamped, as converting them to int would be undefined: 3e9 gives
    // INT32_MAX and -3e9 gives INT32_MIN. NaN fails both sign tests and gives the fallback.
    // Fractions are cut toward zero, so -2.9 becomes -2.
    if (!(v > -2147483648.0 && v < 2147483648.0)) // also catches NaN
        return v > 0 ? INT32_MAX : (v < 0 ? INT32_MIN : fallback);
    return static_cast<int>(v);
}

int64_t JsonValue::asInt64(int64_t fallback) const {
    if (type() != Type::Number) return fallback;
    // Signed integers skip the double used below, which cannot hold every integer beyond 2^53
    // exactly.
    if (kindAt(tape_, index_) == 'l') return secondWord<int64_t>(tape_, index_);
    const double v = numberAt(tape_, index_, static_cast<double>(fallback));
    // The bound lies a little under 2^63, about 9.223e18, so the cast cannot overflow; anything at
    // or past it is clamped.
    if (!(v > -9.2e18 && v < 9.2e18)) return v > 0 ? INT64_MAX : (v < 0 ? INT64_MIN : fallback);
    return static_cast<int64_t>(v);
}

float JsonValue::asFloat(float fallback) const {
    return static_cast<float>(asDouble(fallback));
}

double JsonValue::asDouble(double fallback) const {
    if (!tape_) return fallback;
    return numberAt(tape_, index_, fallback);
}

bool JsonValue::asBool(bool fallback) const {
    if (!tape_) return fallback;
    switch (kindAt(tape_, index_)) {
    case 't':
        return true;
    case 'n':
        return fallback;
    // Nothing is converted: the number 1 and the string "true" are false here, and the fallback
    // serves only null and missing values.
    default:
        return false;
    }
}

// The view points into the document's string buffer without a copy. Its length comes from the
// stored prefix, so a string may contain zero bytes.
std::string_view JsonValue::asString(std::string_view fallback) const {
    if (!tape_ || kindAt(tape_, index_) != '"') return fallback;
    const uint8_t* string = stringAt(tape_, strings_, index_);
    return {stringChars(string), stringLength(string)};
}

JsonIterator JsonValue::begin() const {
    JsonIterator it;
    // A default iterator already counts as ended, so a loop over a missing value or a scalar runs
    // zero times.
    if (!tape_) return it;
    const char kind = kindAt(tape_, index_);
    if (kind != '[' && kind != '{') return it;
    it.tape_ = tape_;
    it.strings_ = strings_;
    it.object_ = kind == '{';
    it.at_ = index_ + 1;
    it.close_ = closeOf(tape_, index_);
    return it;
}

JsonIterator JsonValue::end() const {
    JsonIterator it = begin();
    it.at_ = it.close_;
    return it;
}

JsonEntry JsonIterator::operator*() const {
    JsonEntry entry;
    // At the end this gives an empty entry instead of reading the closing word as an item. Array
    // items have an empty key.
    if (at_ >= close_) return entry;
    if (object_) {
        const uint8_t* name = stringAt(tape_, strings_, at_);
        entry.key = {stringChars(name), stringLength(name)};
        entry.value = JsonValue(tape_, strings_, at_ + 1);
    } else {
        entry.value = JsonValue(tape_, strings_, at_);
    }
    return entry;
}

JsonIterator& JsonIterator::operator++() {
    // In an object the step starts from the value, one word after the name, and lands on the next
    // name. At the end it does nothing.
    if (at_ < close_) at_ = afterValue(tape_, object_ ? at_ + 1 : at_);
    return *this;
}

bool JsonIterator::operator==(const JsonIterator& o) const {
    // Iterators over an empty container, or a non-container, are all at their end.
    const bool atEnd = at_ >= close_, otherAtEnd = o.at_ >= o.close_;
    // Two ended iterators are equal even when they come from different containers; an ended one
    // never equals one that still has items.
    if (atEnd || otherAtEnd) return atEnd == otherAtEnd;
    return tape_ == o.tape_ && at_ == o.at_;
}

} // namespace eng
