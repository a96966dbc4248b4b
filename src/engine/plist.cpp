/*
 * Turns XML property lists into trees of PlistValue and reads typed values back out of them.
 * readPlistFile loads the text and hands it to parsePlist, which has tinyxml2 build a document,
 * unwraps the plist element and lets Reader descend through it, completing children before the
 * container that holds them. Number text goes through the parse helpers at the top, and the
 * getters use the same helpers on string values, so both places follow one set of rules. A failure
 * at any depth abandons the whole tree: the caller gets a missing value and one reason.
 */
#include "engine/plist.h"

#include "engine/base64.h"
#include "engine/file_utils.h"
#include "engine/log.h"

#include <tinyxml2.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace eng {
namespace {

// Failed look-ups return a reference, so they need an object that outlives the call. Sharing one
// constant also lets look-ups be chained: a miss answers this value, whose own look-ups miss in
// turn.
const PlistValue& missing() {
    static const PlistValue value;
    return value;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// The whole trimmed text must be a number: "12px" stops from_chars before the end and is refused.
// The plus sign is dropped by hand because from_chars does not accept one.
bool parseReal(std::string_view s, double& out) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Fails on "3.7", where parsing stops at the point, and on values beyond 64 bits, which from_chars
// reports as out of range. Callers then try parseReal.
bool parseInteger(std::string_view s, int64_t& out) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Converting a double outside the int64_t range is undefined behaviour, so such values are pinned
// first. The bound is 2^63, which a double holds exactly while the largest int64_t does not, hence
// >= rather than >. In-range values lose their fraction towards zero: -2.9 gives -2.
int64_t saturate(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last, so January and February belong
    // to the year before. For 1970-01-01 this gives y = 1969, era 4, yoe 369, doy 306 and doe
    // 135080; 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted by 399 to round down; yoe
    // then stays within 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// "2011-06-09T15:12:59Z", the form plists write dates in.
bool parseDate(std::string_view s, double& seconds) {
    s = trim(s);
    int y, mo, d, h, mi, sec;
    char z;
    std::string text(s);
    // All seven conversions must succeed. The length test also refuses text after the Z, which
    // sscanf would leave unread without complaint.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &sec, &z) !=
            7 ||
        z != 'Z' || text.size() != 20)
        return false;
    // Second 60 is let through for leap seconds; it counts as the first second of the next minute.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 60 || h < 0 || mi < 0 ||
        sec < 0)
        return false;
    seconds = static_cast<double>(
        daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 +
        mi * 60 + sec);
    return true;
}

// Joins every direct text child, because a comment or CDATA section splits the text into several
// nodes: a<!-- x -->b gives "ab". An element without text gives an empty string.
std::string textOf(const tinyxml2::XMLElement* e) {
    std::string out;
    for (const tinyxml2::XMLNode* n = e->FirstChild(); n; n = n->NextSibling())
        if (const tinyxml2::XMLText* t = n->ToText()) out += t->Value();
    return out;
}

// Bounds the recursion of Reader, so deeply nested input ends in an error instead of exhausting
// the stack. The top value has depth 0.
constexpr int kMaxDepth = 128;

// Recursive converter from elements to values. The first failure makes each enclosing call return
// false, and error then holds the reason with its line number.
class Reader {
  public:
    std::string error;

    // Chooses the conversion by element name; names are case-sensitive. On failure the caller's
    // out is left unassigned, since each branch sets it only once its value is complete.
    bool read(const tinyxml2::XMLElement* e, PlistValue& out, int depth) {
        if (depth > kMaxDepth) return fail(e, "nested too deep");
        std::string_view name = e->Name();
        if (name == "dict") return readDict(e, out, depth);
        if (name == "array") {
            std::vector<PlistValue> items;
            for (auto* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
                // The slot is created first and filled in place. The reference stays good during
                // the nested call, which grows only vectors of its own.
                items.emplace_back();
                if (!read(c, items.back(), depth + 1)) return false;
            }
            out = PlistValue::array(std::move(items));
            return true;
        }
        if (name == "string") {
            out = PlistValue::string(textOf(e));
            return true;
        }
        if (name == "integer") {
            std::string text = textOf(e);
            int64_t i;
            double r;
            if (parseInteger(text, i))
                out = PlistValue::integer(i);
            else if (parseReal(text, r)) // out of range, or written with a point
                out = PlistValue::integer(saturate(r));
            else
                return fail(e, "not an integer: " + text);
            return true;
        }
        if (name == "real") {
            std::string text = textOf(e);
            double r;
            if (!parseReal(text, r)) return fail(e, "not a number: " + text);
            out = PlistValue::real(r);
            return true;
        }
        if (name == "true" || name == "false") {
            out = PlistValue::boolean(name == "true");
            return true;
        }
        if (name == "date") {
            std::string text = textOf(e);
            double seconds;
            if (!parseDate(text, seconds)) return fail(e, "not a date: " + text);
            out = PlistValue::date(seconds);
            return true;
        }
        if (name == "data") {
            std::vector<unsigned char> bytes;
            if (!decodeBase64(textOf(e), bytes)) return fail(e, "data is not base64");
            out = PlistValue::data(std::move(bytes));
            return true;
        }
        return fail(e, "unknown element <" + std::string(name) + ">");
    }

  private:
    // Elements are taken in pairs, a key and then its value. With key, integer, key, string, the
    // first round handles the first two, moves k onto the integer, and the loop step reaches the
    // second key. Repeated keys are both stored.
    bool readDict(const tinyxml2::XMLElement* e, PlistValue& out, int depth) {
        std::vector<PlistValue::Entry> entries;
        for (auto* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
            if (std::string_view(k->Name()) != "key")
                return fail(k, "a dict holds <" + std::string(k->Name()) + "> where a key belongs");
            auto* v = k->NextSiblingElement();
            if (!v) return fail(k, "key \"" + textOf(k) + "\" has no value");
            entries.emplace_back(textOf(k), PlistValue());
            if (!read(v, entries.back().second, depth + 1)) return false;
            k = v;
        }
        out = PlistValue::dict(std::move(entries));
        return true;
    }

    bool fail(const tinyxml2::XMLElement* e, std::string why) {
        if (error.empty()) error = why + " (line " + std::to_string(e->GetLineNum()) + ")";
        return false;
    }
};

} // namespace

// ---- values --------------------------------------------------------------------

PlistValue PlistValue::string(std::string text) {
    PlistValue v;
    // Each factory sets the type and the one field that belongs to it. The other fields keep their
    // empty defaults, which is why entries(), items() and asData() need no type check.
    v.type_ = Type::String;
    v.text_ = std::move(text);
    return v;
}

PlistValue PlistValue::integer(int64_t value) {
    PlistValue v;
    v.type_ = Type::Integer;
    v.integer_ = value;
    return v;
}

PlistValue PlistValue::real(double value) {
    PlistValue v;
    v.type_ = Type::Real;
    v.real_ = value;
    return v;
}

PlistValue PlistValue::boolean(bool value) {
    PlistValue v;
    v.type_ = Type::Bool;
    v.bool_ = value;
    return v;
}

PlistValue PlistValue::date(double seconds) {
    PlistValue v;
    v.type_ = Type::Date;
    // Dates share real_ with real numbers, so the type alone tells them apart; asDouble answers
    // its fallback for a date.
    v.real_ = seconds;
    return v;
}

PlistValue PlistValue::data(std::vector<unsigned char> bytes) {
    PlistValue v;
    v.type_ = Type::Data;
    v.data_ = std::move(bytes);
    return v;
}

PlistValue PlistValue::dict(std::vector<Entry> entries) {
    PlistValue v;
    v.type_ = Type::Dict;
    v.entries_ = std::move(entries);
    return v;
}

PlistValue PlistValue::array(std::vector<PlistValue> items) {
    PlistValue v;
    v.type_ = Type::Array;
    v.items_ = std::move(items);
    return v;
}

// A linear scan from the front, so the first of several equal keys wins. A value that is not a
// dict has no entries and falls through to the missing value. The reference found points into this
// value and must not outlive it.
const PlistValue& PlistValue::operator[](std::string_view key) const {
    for (const auto& [k, v] : entries_)
        if (k == key) return v;
    return missing();
}

const PlistValue& PlistValue::at(size_t index) const {
    if (type_ == Type::Array) return index < items_.size() ? items_[index] : missing();
    if (type_ == Type::Dict) return index < entries_.size() ? entries_[index].second : missing();
    return missing();
}

size_t PlistValue::size() const {
    return type_ == Type::Array ? items_.size() : type_ == Type::Dict ? entries_.size() : 0;
}

bool PlistValue::numberFromString(double& out) const {
    return type_ == Type::String && parseReal(text_, out);
}

int64_t PlistValue::asInt64(int64_t fallback) const {
    switch (type_) {
    case Type::Integer:
        return integer_;
    case Type::Real:
        return saturate(real_);
    case Type::Bool:
        return bool_ ? 1 : 0;
    case Type::String: {
        int64_t i;
        // Integer parsing comes first to keep every digit: "9007199254740993" would be rounded by
        // a trip through double. Text such as "2.9" takes the second route and gives 2.
        if (parseInteger(text_, i)) return i;
        double r;
        return numberFromString(r) ? saturate(r) : fallback;
    }
    default:
        return fallback;
    }
}

// Clamps to the int range instead of wrapping: 3000000000 reads as 2147483647.
int PlistValue::asInt(int fallback) const {
    int64_t v = asInt64(fallback);
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

double PlistValue::asDouble(double fallback) const {
    switch (type_) {
    case Type::Integer:
        return static_cast<double>(integer_);
    case Type::Real:
        return real_;
    case Type::Bool:
        return bool_ ? 1.0 : 0.0;
    case Type::String: {
        double r;
        return numberFromString(r) ? r : fallback;
    }
    default:
        return fallback;
    }
}

float PlistValue::asFloat(float fallback) const {
    return static_cast<float>(asDouble(static_cast<double>(fallback)));
}

bool PlistValue::asBool(bool fallback) const {
    switch (type_) {
    case Type::Bool:
        return bool_;
    case Type::Integer:
        return integer_ != 0;
    case Type::Real:
        return real_ != 0;
    case Type::String: {
        // The words are matched exactly, without trimming or folding case. Other text counts as a
        // number if it parses, so "1" is true and "0" false, while "yes" gives the fallback.
        if (text_ == "true" || text_ == "YES") return true;
        if (text_ == "false" || text_ == "NO") return false;
        double r;
        return numberFromString(r) ? r != 0 : fallback;
    }
    default:
        return fallback;
    }
}

// Nothing is copied, so when the fallback is returned its characters must still be alive wherever
// the result is used.
std::string_view PlistValue::asString(std::string_view fallback) const {
    return type_ == Type::String ? std::string_view(text_) : fallback;
}

double PlistValue::asDate(double fallback) const {
    return type_ == Type::Date ? real_ : fallback;
}

// ---- documents -------------------------------------------------------------------

PlistValue parsePlist(std::string_view xml, std::string* error) {
    // Common exit for errors: stores the reason if the caller wants it and yields the missing
    // value. On success *error is not touched.
    auto failed = [&](std::string why) {
        if (error) *error = std::move(why);
        return PlistValue();
    };
    // Tested before parsing so that a binary plist gets a clear reason rather than an XML syntax
    // error.
    if (xml.substr(0, 6) == "bplist") return failed("binary plists are not read");
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS)
        return failed(std::string("not XML: ") + doc.ErrorStr());
    const tinyxml2::XMLElement* top = doc.RootElement();
    if (!top) return failed("no element");
    // A root with another name is taken as the value itself, so a bare dict element works. Reader
    // rejects names it does not know.
    if (std::string_view(top->Name()) == "plist") {
        top = top->FirstChildElement();
        if (!top) return failed("the plist holds no value");
        if (top->NextSiblingElement()) return failed("the plist holds more than one value");
    }
    Reader reader;
    PlistValue value;
    if (!reader.read(top, value, 0)) return failed(reader.error);
    // The values hold their own copies of the text, so they survive the document, which is
    // destroyed here.
    return value;
}

PlistValue readPlistFile(std::string_view name, std::string* error) {
    std::string text;
    std::string why;
    if (!FileUtils::instance().readFile(name, text)) {
        why = "cannot read the file";
    } else {
        PlistValue value = parsePlist(text, &why);
        // A successful parse always yields a typed value, even for an empty dict, so exists()
        // separates success from failure.
        if (value.exists()) return value;
        // The name is a view without a guaranteed terminator, so its length is passed along. The
        // reason is logged before it is moved out below.
        ENG_WARN("Plist", "%.*s: %s", static_cast<int>(name.size()), name.data(), why.c_str());
    }
    if (error) *error = std::move(why);
    return PlistValue();
}

} // namespace eng
