/*
 * Builds numbered names and does small tests, edits and parsing on text. Every numbered name gets
 * its digits from appendPadded, so the padding rules sit in one place, and the integer readers
 * share leadingInt, which clamps instead of overflowing. Nothing is kept between calls: results
 * are returned as new values or written to the caller's arguments, and split and parseIntString
 * append to the vector without clearing it first.
 */
#include "platform/kv_utils_strings.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace KVUtils {

namespace {

// n as printf's "%0<width>d" writes it.
void appendPadded(std::string& out, int n, int width) {
    // printf takes a negative `*` width as a request to left-justify, which would put spaces after
    // the number.
    if (width < 0) width = 0;
    // The cap also keeps the text inside `digits`: snprintf returns the full length it wanted, so
    // a width above 95 would make the append read past the buffer. Width 3 turns 7 into "007" and
    // -7 into "-07".
    if (width > 64) width = 64; // no name the game builds is wider
    char digits[96];
    const int len = std::snprintf(digits, sizeof digits, "%0*d", width, n);
    if (len > 0) out.append(digits, static_cast<size_t>(len));
}

// The leading decimal integer of a text, as atoi reads it (0 when there is none),
// clamped to int instead of overflowing.
int leadingInt(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        // Held at 2147483648, one past INT_MAX, so the next `value * 10` cannot overflow however
        // many digits follow, while the negated value still reaches INT_MIN. "99999999999" ends as
        // 2147483647.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return static_cast<int>(value);
}

float leadingFloat(std::string_view s) {
    // strtof reads up to a terminator, which a string_view need not have; the copy supplies one
    // and ends the text where the view ends.
    const std::string copy(s);
    return std::strtof(copy.c_str(), nullptr);
}

} // namespace

std::string stringAddInt(std::string_view prefix, int n, int width) {
    std::string out(prefix);
    appendPadded(out, n, width);
    return out;
}

void stringAddInt(std::string& text, int n, int width) {
    appendPadded(text, n, width);
}

std::string createFileName(std::string_view prefix, int n, int width, const char* suffix) {
    std::string out = stringAddInt(prefix, n, width);
    out += (suffix && *suffix) ? suffix : ".png";
    return out;
}

std::string createFileNameSuffix(std::string_view prefix, int a, int b, int width) {
    std::string out(prefix);
    appendPadded(out, a, width);
    out += '-';
    appendPadded(out, b, width);
    out += ".png";
    return out;
}

std::vector<std::string> createFileList(std::string_view prefix, int count, int first, int width) {
    std::vector<std::string> names;
    // A negative count would become a huge size_t in reserve and make it throw.
    if (count <= 0) return names;
    names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        names.push_back(createFileName(prefix, first + i, width));
    return names;
}

bool equals(std::string_view a, std::string_view b) {
    return a == b;
}

bool startWith(std::string_view s, std::string_view prefix) {
    return s.starts_with(prefix);
}

bool endWith(std::string_view s, std::string_view suffix) {
    const size_t at = s.rfind(suffix);
    // The npos test must come first: npos + 1 wraps to 0, so an empty `s` would otherwise seem to
    // end with "a". An empty suffix is found at s.size() and gives true.
    return at != std::string_view::npos && at + suffix.size() == s.size();
}

bool replace(std::string& s, std::string_view from, std::string_view to) {
    const size_t at = s.find(from);
    if (at == std::string::npos) return false;
    s.replace(at, from.size(), to);
    return true;
}

std::string replaceCopy(std::string_view s, std::string_view from, std::string_view to) {
    std::string out(s);
    replace(out, from, to);
    return out;
}

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    // An empty `from` is found at every position, so the loop below would never end.
    if (from.empty()) return;
    size_t at = 0;
    while ((at = s.find(from, at)) != std::string::npos) {
        s.replace(at, from.size(), to);
        // Going on after the inserted text lets `to` contain `from`: "a" to "aa" turns "aba" into
        // "aabaa" and stops.
        at += to.size();
    }
}

void split(std::string_view s, std::string_view separators, std::vector<std::string>& out) {
    size_t start = 0;
    while (true) {
        const size_t end = s.find_first_of(separators, start);
        if (end == std::string_view::npos) {
            // The remainder; after trailing separators there is none.
            if (start < s.size() || start == 0) out.emplace_back(s.substr(start));
            return;
        }
        out.emplace_back(s.substr(start, end - start));
        // Skips the whole run of separators, so ",a,,b," split at "," gives "", "a" and "b".
        start = s.find_first_not_of(separators, end);
        if (start == std::string_view::npos) return;
    }
}

void parseIntString(std::string_view s, std::vector<int>& out) {
    // split gives one empty piece for an empty text, which would be read as a 0.
    if (s.empty()) return;
    std::vector<std::string> fields;
    // Since split skips runs of commas, "1,,2" adds 1 and 2 with no 0 between them, but ",5" adds
    // 0 and 5.
    split(s, ",", fields);
    for (const std::string& field : fields)
        out.push_back(leadingInt(field));
}

void parsePositionCString(std::string_view s, float& x, float& y) {
    // With fewer than two characters `s.size() - 2` would wrap round. "{3.5,-2}" gives 3.5 and -2;
    // a half that is not a number reads as 0.
    if (s.size() < 2) return;
    const std::string_view inner = s.substr(1, s.size() - 2);
    const size_t comma = inner.find(',');
    if (comma == std::string_view::npos) return;
    x = leadingFloat(inner.substr(0, comma));
    y = leadingFloat(inner.substr(comma + 1));
}

std::string getFilePath(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    return std::string(path.substr(0, slash + 1));
}

std::string getFileName(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return std::string(path);
    return std::string(path.substr(slash + 1));
}

int getFileNameNo(std::string_view path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder, as in "a.b/c", and would make the length
    // below wrap. The name must start with its number: "a/x12.png" gives 0, not 12.
    if (slash == std::string_view::npos || dot == std::string_view::npos || dot < slash) return -1;
    return leadingInt(path.substr(slash + 1, dot - slash - 1));
}

} // namespace KVUtils
