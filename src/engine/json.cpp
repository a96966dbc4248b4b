#include "engine/json.h"

#include "engine/file_utils.h"

#include <simdjson.h>

#include <cstring>
#include <new>
#include <type_traits>

namespace eng {
namespace dom = simdjson::dom;

namespace {

static_assert(sizeof(dom::element) <= 16 && std::is_trivially_copyable_v<dom::element>);
static_assert(sizeof(dom::object::iterator) <= 32 &&
              std::is_trivially_copyable_v<dom::object::iterator>);
static_assert(sizeof(dom::array::iterator) <= 32 &&
              std::is_trivially_copyable_v<dom::array::iterator>);

template <class T, size_t N>
T load(const unsigned char (&storage)[N]) {
    static_assert(sizeof(T) <= N);
    T value;
    std::memcpy(static_cast<void*>(&value), storage, sizeof(T));
    return value;
}

template <class T, size_t N>
void store(unsigned char (&storage)[N], const T& value) {
    static_assert(sizeof(T) <= N);
    std::memcpy(storage, static_cast<const void*>(&value), sizeof(T));
}

} // namespace

struct JsonDocument::Impl {
    dom::parser parser;
};

JsonDocument::JsonDocument() : impl_(std::make_unique<Impl>()) {}
JsonDocument::~JsonDocument() = default;

std::unique_ptr<JsonDocument> JsonDocument::parse(std::string_view text, std::string* error) {
    std::unique_ptr<JsonDocument> doc(new (std::nothrow) JsonDocument);
    if (!doc) return nullptr;
    dom::element root;
    auto err = doc->impl_->parser.parse(text.data(), text.size(), true).get(root);
    if (err) {
        if (error) *error = simdjson::error_message(err);
        return nullptr;
    }
    store(doc->root_.element_, root);
    doc->root_.present_ = true;
    return doc;
}

std::unique_ptr<JsonDocument> JsonDocument::parseFile(std::string_view name, std::string* error) {
    std::string text;
    if (!FileUtils::instance().readFile(name, text)) {
        if (error) *error = "cannot read " + std::string(name);
        return nullptr;
    }
    return parse(text, error);
}

namespace {

JsonValue::Type typeOf(const dom::element& e) {
    switch (e.type()) {
    case dom::element_type::ARRAY:
        return JsonValue::Type::Array;
    case dom::element_type::OBJECT:
        return JsonValue::Type::Object;
    case dom::element_type::INT64:
    case dom::element_type::UINT64:
    case dom::element_type::DOUBLE:
        return JsonValue::Type::Number;
    case dom::element_type::STRING:
        return JsonValue::Type::String;
    case dom::element_type::BOOL:
        return JsonValue::Type::Bool;
    case dom::element_type::NULL_VALUE:
        return JsonValue::Type::Null;
    }
    return JsonValue::Type::Missing;
}

double numberOf(const dom::element& e, double fallback) {
    switch (e.type()) {
    case dom::element_type::INT64:
        return static_cast<double>(int64_t(e.get_int64().value_unsafe()));
    case dom::element_type::UINT64:
        return static_cast<double>(uint64_t(e.get_uint64().value_unsafe()));
    case dom::element_type::DOUBLE:
        return e.get_double().value_unsafe();
    default:
        return fallback;
    }
}

} // namespace

JsonValue::Type JsonValue::type() const {
    if (!present_) return Type::Missing;
    return typeOf(load<dom::element>(element_));
}

JsonValue JsonValue::operator[](std::string_view key) const {
    JsonValue result;
    if (!present_) return result;
    const dom::element element = load<dom::element>(element_);
    if (element.type() != dom::element_type::OBJECT) return result;
    const dom::object object = element.get_object().value_unsafe();
    // Readers ask for many members of the same objects, most of them missing:
    // the length (kept beside each key) and the first letter rule out nearly every
    // member before a full comparison.
    const size_t length = key.size();
    const char* wanted = key.data();
    for (auto it = object.begin(), end = object.end(); it != end; ++it) {
        if (it.key_length() != length) continue;
        if (length != 0) {
            const char* name = it.key_c_str();
            if (name[0] != wanted[0] || std::memcmp(name, wanted, length) != 0) continue;
        }
        store(result.element_, it.value());
        result.present_ = true;
        break;
    }
    return result;
}

namespace {

// One bit of a 64-bit mask per name length and first letter: most names asked
// for and missing are ruled out by their bit alone.
uint64_t maskBitOf(const char* name, size_t length) {
    const unsigned first = length ? static_cast<unsigned char>(name[0]) : 0u;
    return uint64_t{1} << ((length * 7 + first) & 63);
}

} // namespace

JsonMembers::JsonMembers(const JsonValue& object) : object_(object) {
    if (!object.present_) return;
    const dom::element element = load<dom::element>(object.element_);
    if (element.type() != dom::element_type::OBJECT) return;
    const dom::object members = element.get_object().value_unsafe();
    for (auto it = members.begin(), end = members.end(); it != end; ++it) {
        if (count_ == kTableSize) {
            overflow_ = true;
            return;
        }
        keys_[count_] = it.key_c_str();
        lengths_[count_] = static_cast<uint32_t>(it.key_length());
        mask_ |= maskBitOf(keys_[count_], lengths_[count_]);
        store(elements_[count_], it.value());
        ++count_;
    }
}

JsonValue JsonMembers::operator[](std::string_view key) const {
    if (overflow_) return object_[key];
    const size_t length = key.size();
    if (!(mask_ & maskBitOf(key.data(), length))) return {};
    for (size_t i = 0; i < count_; ++i) {
        if (lengths_[i] != length) continue;
        if (length != 0 &&
            (keys_[i][0] != key[0] || std::memcmp(keys_[i], key.data(), length) != 0))
            continue;
        JsonValue value;
        std::memcpy(value.element_, elements_[i], sizeof value.element_);
        value.present_ = true;
        return value;
    }
    return {};
}

JsonValue JsonValue::at(size_t index) const {
    JsonValue result;
    Type t = type();
    if (t == Type::Array) {
        dom::array array = load<dom::element>(element_).get_array().value_unsafe();
        size_t i = 0;
        for (dom::element item : array) {
            if (i++ == index) {
                store(result.element_, item);
                result.present_ = true;
                break;
            }
        }
    } else if (t == Type::Object) {
        dom::object object = load<dom::element>(element_).get_object().value_unsafe();
        size_t i = 0;
        for (auto field : object) {
            if (i++ == index) {
                store(result.element_, field.value);
                result.present_ = true;
                break;
            }
        }
    }
    return result;
}

size_t JsonValue::size() const {
    Type t = type();
    if (t == Type::Array) return load<dom::element>(element_).get_array().value_unsafe().size();
    if (t == Type::Object) return load<dom::element>(element_).get_object().value_unsafe().size();
    return 0;
}

int JsonValue::asInt(int fallback) const {
    if (type() != Type::Number) return fallback;
    double v = numberOf(load<dom::element>(element_), fallback);
    if (!(v > -2147483648.0 && v < 2147483648.0)) // also catches NaN
        return v > 0 ? INT32_MAX : (v < 0 ? INT32_MIN : fallback);
    return static_cast<int>(v);
}

int64_t JsonValue::asInt64(int64_t fallback) const {
    if (type() != Type::Number) return fallback;
    dom::element e = load<dom::element>(element_);
    if (e.type() == dom::element_type::INT64) return e.get_int64().value_unsafe();
    double v = numberOf(e, static_cast<double>(fallback));
    if (!(v > -9.2e18 && v < 9.2e18)) return v > 0 ? INT64_MAX : (v < 0 ? INT64_MIN : fallback);
    return static_cast<int64_t>(v);
}

float JsonValue::asFloat(float fallback) const {
    return static_cast<float>(asDouble(fallback));
}

double JsonValue::asDouble(double fallback) const {
    if (type() != Type::Number) return fallback;
    return numberOf(load<dom::element>(element_), fallback);
}

bool JsonValue::asBool(bool fallback) const {
    Type t = type();
    if (t == Type::Missing || t == Type::Null) return fallback;
    if (t != Type::Bool) return false;
    return load<dom::element>(element_).get_bool().value_unsafe();
}

std::string_view JsonValue::asString(std::string_view fallback) const {
    if (type() != Type::String) return fallback;
    return load<dom::element>(element_).get_string().value_unsafe();
}

JsonIterator JsonValue::begin() const {
    JsonIterator it;
    Type t = type();
    if (t == Type::Object) {
        dom::object object = load<dom::element>(element_).get_object().value_unsafe();
        it.object_ = true;
        it.end_ = object.size() == 0;
        store(it.state_, object.begin());
    } else if (t == Type::Array) {
        dom::array array = load<dom::element>(element_).get_array().value_unsafe();
        it.end_ = array.size() == 0;
        store(it.state_, array.begin());
    }
    // Iterators over an empty container, or a non-container, compare equal to end().
    if (it.end_) return end();
    return it;
}

JsonIterator JsonValue::end() const {
    JsonIterator it;
    Type t = type();
    if (t == Type::Object) {
        it.object_ = true;
        store(it.state_, load<dom::element>(element_).get_object().value_unsafe().end());
    } else if (t == Type::Array) {
        store(it.state_, load<dom::element>(element_).get_array().value_unsafe().end());
    }
    it.end_ = true;
    return it;
}

JsonEntry JsonIterator::operator*() const {
    JsonEntry entry;
    if (end_) return entry;
    if (object_) {
        auto field = *load<dom::object::iterator>(state_);
        entry.key = field.key;
        store(entry.value.element_, field.value);
    } else {
        dom::element item = *load<dom::array::iterator>(state_);
        store(entry.value.element_, item);
    }
    entry.value.present_ = true;
    return entry;
}

JsonIterator& JsonIterator::operator++() {
    if (end_) return *this;
    if (object_) {
        auto it = load<dom::object::iterator>(state_);
        ++it;
        store(state_, it);
    } else {
        auto it = load<dom::array::iterator>(state_);
        ++it;
        store(state_, it);
    }
    return *this;
}

bool JsonIterator::operator==(const JsonIterator& o) const {
    if (object_ != o.object_) return end_ && o.end_;
    if (object_)
        return !(load<dom::object::iterator>(state_) != load<dom::object::iterator>(o.state_));
    return !(load<dom::array::iterator>(state_) != load<dom::array::iterator>(o.state_));
}

} // namespace eng
