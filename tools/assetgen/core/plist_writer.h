#pragma once
// A property-list value built in code and written as the XML plist text that
// particle files, sprite-frame lists and path files use. Dictionary keys keep
// the order they were set in; reals are written in their shortest exact form.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

class Plist {
  public:
    enum class Type { Dict, Array, String, Integer, Real, Bool, Data };

    static Plist dict() { return Plist(Type::Dict); }
    static Plist array() { return Plist(Type::Array); }
    static Plist string(std::string s);
    static Plist integer(int64_t v);
    static Plist real(double v);
    static Plist boolean(bool v);
    // Written base64-encoded.
    static Plist data(std::vector<uint8_t> bytes);

    // Dictionaries: sets a key (replacing one of the same name, in place).
    Plist& set(const std::string& key, Plist value);
    // Arrays: appends.
    Plist& push(Plist value);

    // The whole document, with the XML declaration and the plist doctype.
    std::string toXml() const;

  private:
    explicit Plist(Type t) : type_(t) {}
    void write(class PlistPrinter& out) const;

    Type type_;
    std::string text_;
    int64_t integer_ = 0;
    double real_ = 0;
    bool bool_ = false;
    std::vector<uint8_t> data_;
    std::vector<std::pair<std::string, Plist>> entries_; // dict
    std::vector<Plist> items_;                           // array
    friend class PlistPrinter;
};

} // namespace assetgen
