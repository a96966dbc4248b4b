#pragma once
// A JSON value built in code and written as text: members keep the order they
// were set in, numbers are written in their shortest exact form, so the same
// value always gives the same bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace assetgen {

class Json {
  public:
    using Array = std::vector<Json>;
    using Object = std::vector<std::pair<std::string, Json>>;

    Json() = default; // null
    Json(std::nullptr_t) {}
    Json(bool v) : value_(v) {}
    Json(int v) : value_(static_cast<int64_t>(v)) {}
    Json(int64_t v) : value_(v) {}
    Json(double v) : value_(v) {}
    Json(const char* v) : value_(std::string(v)) {}
    Json(std::string v) : value_(std::move(v)) {}
    Json(std::string_view v) : value_(std::string(v)) {}

    static Json object() {
        Json j;
        j.value_ = Object{};
        return j;
    }
    static Json array() {
        Json j;
        j.value_ = Array{};
        return j;
    }

    bool isObject() const { return std::holds_alternative<Object>(value_); }
    bool isArray() const { return std::holds_alternative<Array>(value_); }

    // Object: sets a member (replacing one of the same name, in place) and
    // answers *this for chaining. On anything but an object it does nothing.
    Json& set(std::string_view key, Json value);
    // Array: appends. On anything but an array it does nothing.
    Json& push(Json value);
    // Object member by name, or null when absent.
    const Json* find(std::string_view key) const;
    size_t size() const;

    // Indented by `indent` spaces a level; 0 writes everything on one line.
    std::string dump(int indent = 2) const;

  private:
    void write(std::string& out, int indent, int depth) const;
    std::variant<std::nullptr_t, bool, int64_t, double, std::string, Array, Object> value_ =
        nullptr;
};

// Shortest text that reads back as the same double ("0.1", "384", "-2.5e-07").
std::string formatNumber(double value);
// The text between the quotes of a JSON string.
std::string escapeJson(std::string_view text);

} // namespace assetgen
