/*
 * Builds a tree of tagged values and prints it as XML. The factories for single values fill the
 * field that matches their tag, and set and push grow the containers. toXml then opens the
 * document and passes one printer down through write, which calls itself for nested values, so
 * children land inside their parent's open element.
 */
#include "core/plist_writer.h"

#include "core/encoding.h"
#include "core/json_writer.h"

#include <tinyxml2.h>

namespace assetgen {

class PlistPrinter {
  public:
    // With no file given, the printer gathers its text in memory, where toXml picks it up.
    tinyxml2::XMLPrinter printer{nullptr, false, 0};
    void element(const char* name, const std::string& text) {
        printer.OpenElement(name);
        // PushText escapes markup characters, so texts and keys are passed in raw.
        printer.PushText(text.c_str());
        printer.CloseElement();
    }
};

Plist Plist::string(std::string s) {
    Plist p(Type::String);
    p.text_ = std::move(s);
    return p;
}
Plist Plist::integer(int64_t v) {
    Plist p(Type::Integer);
    p.integer_ = v;
    return p;
}
Plist Plist::real(double v) {
    Plist p(Type::Real);
    p.real_ = v;
    return p;
}
Plist Plist::boolean(bool v) {
    Plist p(Type::Bool);
    p.bool_ = v;
    return p;
}
Plist Plist::data(std::vector<uint8_t> bytes) {
    Plist p(Type::Data);
    p.data_ = std::move(bytes);
    return p;
}

// The linear search keeps insertion order: setting a, b and then a again leaves a first with its
// new value. On anything but a dictionary the call changes nothing.
Plist& Plist::set(const std::string& key, Plist value) {
    if (type_ != Type::Dict) return *this;
    for (auto& [k, v] : entries_)
        if (k == key) {
            v = std::move(value);
            return *this;
        }
    entries_.emplace_back(key, std::move(value));
    return *this;
}

Plist& Plist::push(Plist value) {
    if (type_ == Type::Array) items_.push_back(std::move(value));
    return *this;
}

void Plist::write(PlistPrinter& out) const {
    auto& p = out.printer;
    switch (type_) {
    case Type::Dict:
        p.OpenElement("dict");
        for (const auto& [k, v] : entries_) {
            // A plist has no element for a pair; the value simply follows its key, so these two
            // calls must stay together in this order.
            out.element("key", k);
            v.write(out);
        }
        p.CloseElement();
        break;
    case Type::Array:
        p.OpenElement("array");
        for (const Plist& v : items_)
            v.write(out);
        p.CloseElement();
        break;
    case Type::String:
        out.element("string", text_);
        break;
    case Type::Integer:
        out.element("integer", std::to_string(integer_));
        break;
    case Type::Real:
        out.element("real", formatNumber(real_));
        break;
    case Type::Bool:
        p.OpenElement(bool_ ? "true" : "false");
        p.CloseElement();
        break;
    case Type::Data:
        out.element("data", base64Encode(data_));
        break;
    }
}

std::string Plist::toXml() const {
    PlistPrinter out;
    out.printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    out.printer.PushUnknown("DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    out.printer.OpenElement("plist");
    out.printer.PushAttribute("version", "1.0");
    write(out);
    out.printer.CloseElement();
    // CStr points into the printer's own buffer, which ends with this function, hence the copy.
    return std::string(out.printer.CStr());
}

} // namespace assetgen
