#pragma once
// Numbered names ("cuke001", "page02", "game/02_nail/figure/001.png") and the
// small string tests and edits the game uses everywhere. No state; any thread.
#include <string>
#include <string_view>
#include <vector>

namespace KVUtils {

// --- numbered names ----------------------------------------------------------
// prefix + n in decimal, zero-padded to `width` digits; a wider number is
// written in full ("x", 123, 2 gives "x123"); a negative number keeps its sign
// in front of the padded digits, as printf writes it.
std::string stringAddInt(std::string_view prefix, int n, int width);
// Appends n, zero-padded to `width`, to `text` in place.
void stringAddInt(std::string& text, int n, int width);
// prefix + n zero-padded + suffix, ".png" when no suffix is given (null or "").
std::string createFileName(std::string_view prefix, int n, int width, const char* suffix = nullptr);
// prefix + a + "-" + b, each zero-padded to `width`, + ".png".
std::string createFileNameSuffix(std::string_view prefix, int a, int b, int width);
// `count` names prefix + (first + i) zero-padded + ".png".
std::vector<std::string> createFileList(std::string_view prefix, int count, int first, int width);

// --- tests and edits ---------------------------------------------------------
bool equals(std::string_view a, std::string_view b);
bool startWith(std::string_view s, std::string_view prefix);
// True when the last occurrence of `suffix` ends exactly at the end of `s`.
bool endWith(std::string_view s, std::string_view suffix);
// Replaces the first occurrence only; false (and `s` unchanged) when there is none.
bool replace(std::string& s, std::string_view from, std::string_view to);
std::string replaceCopy(std::string_view s, std::string_view from, std::string_view to);
// Replaces every occurrence, left to right, never inside replaced text; an
// empty `from` changes nothing.
void replaceAll(std::string& s, std::string_view from, std::string_view to);
// `separators` is a set of characters. Each separator ends a piece; the run of
// separators after it is skipped; the remainder is the last piece. A leading
// separator gives an empty first piece, trailing separators add nothing, and a
// text without separators (or an empty text) is the one piece.
void split(std::string_view s, std::string_view separators, std::vector<std::string>& out);
// Appends the integers of a comma-separated list ("1,2,3"); an empty text adds
// nothing; a field that is not a number reads as 0.
void parseIntString(std::string_view s, std::vector<int>& out);
// Reads "{x,y}": drops the first and last characters and reads the halves
// around the comma; without a comma x and y stay as they are.
void parsePositionCString(std::string_view s, float& x, float& y);

// --- paths ---------------------------------------------------------------------
// Up to and including the last "/" (empty when there is none).
std::string getFilePath(std::string_view path);
// After the last "/" (the whole text when there is none).
std::string getFileName(std::string_view path);
// The number written between the last "/" and the last "." ("a/b/012.png"
// gives 12), or -1 when either is missing.
int getFileNameNo(std::string_view path);

} // namespace KVUtils
