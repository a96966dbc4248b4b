/*
 * Turns script text into a flat list of commands and cuts that list into runs. loadScript() reads
 * the files and hands each text to parseScript(), which goes line by line: tokenize() makes words,
 * and LineParser checks them and fills a Command. The first mistake stops everything with a
 * message naming file and line, and the caller's script is then left as it was. Times are held in
 * ticks throughout, with -1 from parseDuration() standing for a bad one. Nothing is played here:
 * names are checked for their form, not for whether such a node or scene exists.
 */
#include "host/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace host {
namespace {

// An hour of play is the most one command may take: more is a typing mistake.
constexpr int kMaxTicks = 3600 * kTicksPerSecond;

// The whole text must be a number, so "1.5x" fails, though `out` may have been written by then.
// from_chars takes no leading plus, hence the strip, but it does take "inf" and "nan", which
// isfinite turns away.
bool parseNumber(std::string_view text, double& out) {
    if (text.empty()) return false;
    if (text.front() == '+') text.remove_prefix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// Unlike parseNumber() this refuses a leading plus; a number too large for an int fails as well.
bool parseInt(std::string_view text, int& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Splits at the first comma, so "1,2,3" fails because "2,3" is no number. `out` is written only on
// success.
bool parsePoint(std::string_view text, eng::Vec2& out) {
    size_t comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    double x = 0, y = 0;
    if (!parseNumber(text.substr(0, comma), x) || !parseNumber(text.substr(comma + 1), y))
        return false;
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

// Node names as layouts give them: letters, digits and a few marks; "/" joins
// the names of a path.
bool isNodePath(std::string_view text) {
    if (text.empty() || text.front() == '/' || text.back() == '/') return false;
    if (text.find("//") != std::string_view::npos) return false;
    // No "." or ".." among the names: they look like paths, not like nodes.
    for (size_t start = 0; start <= text.size();) {
        // The last name has no slash after it, so the end of the text stands in. In "a/b" the
        // names start at 0 and 2; start then becomes 4, past the size of 3, and the loop ends.
        size_t slash = std::min(text.find('/', start), text.size());
        std::string_view name = text.substr(start, slash - start);
        if (name == "." || name == "..") return false;
        start = slash + 1;
    }
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
               c == '/' || c == ':' || c == '@';
    });
}

// A slash is not allowed, so the name cannot reach into another folder.
bool isFrameName(std::string_view text) {
    return !text.empty() && text.size() <= 64 && text != "." && text != ".." &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ||
                      c == '.';
           });
}

// Splits a line into words; "double quotes" keep spaces (\" and \\ inside),
// "#" outside quotes ends the line.
bool tokenize(std::string_view line, std::vector<std::string>& words, std::string& why) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // A carriage return counts as a blank, so files with Windows line ends read the same.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        std::string word;
        // A quote opens a quoted text only at the start of a word: a"b stays one word with the
        // quote in it, while "a"b gives the two words a and b. An empty pair of quotes gives an
        // empty word.
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char q = line[i++];
                // Whatever follows a backslash is taken as it is, so \n gives the letter n and not
                // a line break.
                if (q == '\\' && i < line.size()) {
                    word += line[i++];
                } else if (q == '"') {
                    closed = true;
                    break;
                } else {
                    word += q;
                }
            }
            if (!closed) {
                why = "a quoted text is not closed";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '#')
                word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return true;
}

// Fills the caller's command through a reference, so the command must outlive the parser. After a
// failure it may be half filled; parseScript() then drops it.
class LineParser {
  public:
    LineParser(std::vector<std::string> words, Command& command)
        : words_(std::move(words)), command_(command) {}

    bool parse(std::string& why);

  private:
    size_t count() const { return words_.size(); }
    // Does not check the index, so each use needs arity() or count() to have vouched for the word.
    const std::string& word(size_t i) const { return words_[i]; }

    bool target(size_t i, Target& out, std::string& why) const {
        const std::string& w = word(i);
        // The order of the two tests does not matter for the result: a point needs a comma, and a
        // node path cannot hold one.
        if (parsePoint(w, out.point)) {
            out.kind = Target::Kind::Point;
            return true;
        }
        if (isNodePath(w)) {
            out.kind = Target::Kind::Node;
            out.node = w;
            return true;
        }
        why = "\"" + w + "\" is neither a point (x,y) nor a node name";
        return false;
    }
    // A missing word gives the fallback, but a bad one is an error. Zero passes, so commands that
    // need at least one tick raise it themselves.
    bool duration(size_t i, int fallback, int& out, std::string& why) const {
        if (i >= count()) {
            out = fallback;
            return true;
        }
        out = parseDuration(word(i));
        if (out < 0) {
            why = "\"" + word(i) + "\" is not a time (1.5s, 500ms, 30f)";
            return false;
        }
        return true;
    }
    // The verb counts as a word: "wait 1s" has two.
    bool arity(size_t least, size_t most, std::string& why) const {
        if (count() >= least && count() <= most) return true;
        why = "\"" + word(0) + (count() < least ? "\" needs more words" : "\" has too many words");
        return false;
    }

    std::vector<std::string> words_;
    Command& command_;
};

// Needs at least one word, which parseScript() ensures by skipping empty lines. Each branch sets
// the kind, checks the number of words and only then reads them.
bool LineParser::parse(std::string& why) {
    const std::string& verb = word(0);
    Command& c = command_;
    if (verb == "wait") {
        c.kind = CommandKind::Wait;
        if (!arity(2, 2, why)) return false;
        // The fallback of 0 is not reached, since arity() has made sure of the word.
        return duration(1, 0, c.ticks, why);
    }
    if (verb == "tap") {
        c.kind = CommandKind::Tap;
        c.ticks = kTapTicks;
        return arity(2, 2, why) && target(1, c.from, why);
    }
    if (verb == "press") {
        c.kind = CommandKind::Press;
        if (!arity(2, 3, why) || !target(1, c.from, why)) return false;
        if (!duration(2, kPressTicks, c.ticks, why)) return false;
        // "press x 0f" still holds the finger down for one tick.
        c.ticks = std::max(c.ticks, 1);
        return true;
    }
    if (verb == "drag") {
        c.kind = CommandKind::Drag;
        if (!arity(3, 5, why) || !target(1, c.from, why)) return false;
        // Index of the optional time: 3 in "drag a b 1s", but 4 in "drag a by 10,0 1s", where the
        // offset takes a word more.
        size_t next = 2;
        if (word(2) == "by") {
            if (count() < 4 || !parsePoint(word(3), c.to.point)) {
                why = "\"by\" wants an offset dx,dy in design points";
                return false;
            }
            c.to.kind = Target::Kind::Offset;
            next = 4;
        } else {
            if (!target(2, c.to, why)) return false;
            next = 3;
        }
        // The first check allows five words for the "by" form. "drag a b 1s x" passes it too, but
        // has next at 3, so its fifth word is refused here.
        if (count() > next + 1) return arity(0, next + 1, why);
        if (!duration(next, kDragTicks, c.ticks, why)) return false;
        c.ticks = std::max(c.ticks, 1);
        return true;
    }
    if (verb == "pinch") {
        c.kind = CommandKind::Pinch;
        if (!arity(3, 4, why) || !target(1, c.from, why)) return false;
        double scale = 0;
        if (!parseNumber(word(2), scale) || scale <= 0.05 || scale > 20) {
            why = "\"" + word(2) + "\" is not a pinch scale (0.05 to 20; below 1 pinches in)";
            return false;
        }
        c.scale = static_cast<float>(scale);
        if (!duration(3, kPinchTicks, c.ticks, why)) return false;
        c.ticks = std::max(c.ticks, 1);
        return true;
    }
    if (verb == "back" || verb == "menu") {
        c.kind = verb == "back" ? CommandKind::Back : CommandKind::Menu;
        return arity(1, 1, why);
    }
    if (verb == "restart") {
        c.kind = CommandKind::Restart;
        return arity(1, 1, why);
    }
    if (verb == "background") {
        c.kind = CommandKind::Background;
        if (!arity(2, 2, why)) return false;
        return duration(1, 0, c.ticks, why);
    }
    if (verb == "answer") {
        c.kind = CommandKind::Answer;
        if (!arity(2, 3, why)) return false;
        const std::string& how = word(1);
        if (how == "yes") {
            c.result = 1;
            c.text = "Y";
        } else if (how == "no") {
            c.result = 0;
            c.text = "N";
        } else if (how == "ok" || how == "done") {
            c.result = 0;
        } else if (!parseInt(how, c.result)) {
            why = "answer wants yes, no, ok, done or a result number, not \"" + how + "\"";
            return false;
        }
        // A third word replaces the text set above: "answer yes Tom" keeps result 1 but carries
        // "Tom" instead of "Y".
        if (count() == 3) c.text = word(2);
        return true;
    }
    if (verb == "frame") {
        c.kind = CommandKind::Frame;
        if (!arity(1, 2, why)) return false;
        if (count() == 2) {
            if (!isFrameName(word(1))) {
                why = "\"" + word(1) + "\" is not a frame name (letters, digits, _ - .)";
                return false;
            }
            c.name = word(1);
        }
        return true;
    }
    if (verb == "goto") {
        c.kind = CommandKind::Goto;
        if (!arity(2, 2, why)) return false;
        c.name = word(1);
        // A path makes no sense for a scene, so the slash that isNodePath() allows is refused.
        if (!isNodePath(c.name) || c.name.find('/') != std::string::npos) {
            why = "\"" + c.name + "\" is not a scene name (P002Spa)";
            return false;
        }
        c.ticks = kGotoTicks;
        return true;
    }
    if (verb == "expect") {
        // A bare "expect" fails here with "needs more words", before word(1) is read.
        if (count() < 2) return arity(2, 2, why);
        const std::string& what = word(1);
        if (what == "scene" || what == "visible" || what == "hidden" || what == "sound") {
            if (!arity(3, 3, why)) return false;
            // Scene and sound names are taken as they come, so quoted ones may hold spaces; the
            // node names below must pass isNodePath().
            c.name = word(2);
            if (what == "scene") {
                c.kind = CommandKind::ExpectScene;
            } else if (what == "sound") {
                c.kind = CommandKind::ExpectSound;
            } else {
                c.kind = what == "visible" ? CommandKind::ExpectVisible : CommandKind::ExpectHidden;
                if (!isNodePath(c.name)) {
                    why = "\"" + c.name + "\" is not a node name";
                    return false;
                }
            }
            return true;
        }
        if (what == "key") {
            c.kind = CommandKind::ExpectKey;
            if (!arity(4, 4, why)) return false;
            // Both stay text, so a quoted empty value can be expected as well.
            c.name = word(2);
            c.value = word(3);
            return true;
        }
        if (what == "request") {
            c.kind = CommandKind::ExpectRequest;
            if (!arity(3, 3, why)) return false;
            if (!parseInt(word(2), c.result)) {
                why = "\"" + word(2) + "\" is not a request code";
                return false;
            }
            return true;
        }
        why = "expect what? (scene, key, visible, hidden, sound, request), not \"" + what + "\"";
        return false;
    }
    why = "unknown command \"" + verb + "\"";
    return false;
}

} // namespace

// %g drops needless zeros, so the point 540.5,960 prints just like that. Two floats in this form
// fit well inside the buffer.
std::string Target::describe() const {
    char text[64];
    switch (kind) {
    case Kind::Node:
        return "node \"" + node + "\"";
    case Kind::Point:
        std::snprintf(text, sizeof text, "%g,%g", point.x, point.y);
        return text;
    case Kind::Offset:
        std::snprintf(text, sizeof text, "by %g,%g", point.x, point.y);
        return text;
    }
    return {};
}

// Restarts stand between runs: two of them make three runs, and an empty script still counts as
// one.
size_t runCount(const Script& script) {
    return 1 + static_cast<size_t>(
                   std::count_if(script.commands.begin(), script.commands.end(),
                                 [](const Command& c) { return c.kind == CommandKind::Restart; }));
}

// For "wait, restart, tap", run 0 holds the wait and run 1 the tap. The restart itself goes into
// neither, and a run past the last comes back empty.
Script runOf(const Script& script, size_t run) {
    Script out;
    size_t current = 0;
    for (const Command& c : script.commands) {
        if (c.kind == CommandKind::Restart) {
            ++current;
            continue;
        }
        if (current == run) out.commands.push_back(c);
    }
    return out;
}

int parseDuration(std::string_view token) {
    double factor = 1; // seconds
    std::string_view number = token;
    bool frames = false;
    // "ms" has to be tested before "s", because "500ms" ends with both. A number without a unit
    // counts as seconds.
    if (token.ends_with("ms")) {
        factor = 0.001;
        number.remove_suffix(2);
    } else if (token.ends_with("s")) {
        number.remove_suffix(1);
    } else if (token.ends_with("f")) {
        frames = true;
        number.remove_suffix(1);
    }
    double value = 0;
    if (!parseNumber(number, value) || value < 0) return -1;
    double ticks = frames ? value : value * factor * kTicksPerSecond;
    // Frames cannot be split, so "1.5f" is refused, while seconds are rounded to the nearest tick;
    // less than half a tick becomes 0.
    if (frames && ticks != std::floor(ticks)) return -1;
    // Checked before the conversion, so a huge value cannot overflow the int.
    if (ticks > kMaxTicks) return -1;
    return static_cast<int>(std::llround(ticks));
}

bool parseScript(std::string_view text, const std::string& file, Script& out, std::string& error) {
    // Collected apart from `out`, which gets the commands only when every line has parsed.
    std::vector<Command> commands;
    int lineNumber = 0;
    size_t start = 0;
    // An end equal to the size still counts, so a text ending in a line break yields one last
    // empty line, which is skipped. With no further break, start becomes size + 1 and the loop
    // stops.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        std::vector<std::string> words;
        std::string why;
        // Captures by reference, so it reports `why` as it stands when called, not when defined.
        auto fail = [&] {
            error = file + ":" + std::to_string(lineNumber) + ": " + why;
            return false;
        };
        if (!tokenize(line, words, why)) return fail();
        if (words.empty()) continue;
        Command command;
        command.file = file;
        command.line = lineNumber;
        size_t hash = std::string_view::npos;
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"' && (i == 0 || line[i - 1] != '\\')) quoted = !quoted;
            if (line[i] == '#' && !quoted) {
                hash = i;
                break;
            }
        }
        // The words have lost their quotes, so the source is cut from the line itself: "tap play #
        // go" is kept as "tap play".
        std::string_view source = line.substr(0, hash);
        while (!source.empty() && std::isspace(static_cast<unsigned char>(source.back())))
            source.remove_suffix(1);
        while (!source.empty() && std::isspace(static_cast<unsigned char>(source.front())))
            source.remove_prefix(1);
        command.source = source;
        LineParser parser(std::move(words), command);
        if (!parser.parse(why)) return fail();
        commands.push_back(std::move(command));
    }
    // Appends rather than replaces, which lets loadScript() gather several files into one script.
    out.commands.insert(out.commands.end(), std::make_move_iterator(commands.begin()),
                        std::make_move_iterator(commands.end()));
    return true;
}

bool loadScript(const std::string& path, Script& out, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    if (fs::is_directory(path, ec)) {
        for (const auto& entry : fs::directory_iterator(path, ec))
            if (entry.is_regular_file() && entry.path().extension() == ".play")
                files.push_back(entry.path());
        // The directory gives its entries in no set order. Sorting goes by text, so "10.play" runs
        // before "2.play".
        std::sort(files.begin(), files.end());
        if (files.empty()) {
            error = path + ": the folder holds no *.play script";
            return false;
        }
    } else {
        // A path that does not exist also lands here, and fails below when it cannot be opened.
        files.push_back(path);
    }
    // Gathered apart, so a mistake in a later file leaves `out` untouched. No restart is put
    // between files: they share a run unless a script asks for one.
    Script script;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            error = file.string() + ": cannot read the script";
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        if (!parseScript(text.str(), file.string(), script, error)) return false;
    }
    out.commands.insert(out.commands.end(), std::make_move_iterator(script.commands.begin()),
                        std::make_move_iterator(script.commands.end()));
    return true;
}

} // namespace host
