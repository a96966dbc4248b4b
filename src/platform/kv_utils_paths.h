#pragma once
// Bezier paths from plist files: a dictionary with "points" (texts of three
// "{x,y}" points joined by "|": the entry's point, its first and its second
// control point) and "curves" (texts of comma-separated entry indices).
// Engine thread only.
#include "engine/action_composite.h"
#include "engine/math.h"
#include "engine/ref.h"

#include <string>
#include <string_view>
#include <vector>

namespace KVUtils {

struct BezierPathEntry {
    eng::Vec2 point;
    eng::Vec2 control1;
    eng::Vec2 control2;
};

struct BezierPath {
    std::vector<BezierPathEntry> entries;
    std::vector<std::vector<int>> curves;
};

// The path of a file (search paths apply), read once and kept; an empty path,
// with a log line, when the file is missing or is not such a dictionary.
const BezierPath& preReadBezierPlist(std::string_view file);
// Forgets the files read so far.
void clearBezierPlistCache();

// One action sequence per curve: a placement at the first index's point, then
// a bezier move of `duration` seconds to each following index, with the
// previous entry's second and the current entry's first control point. When
// `closed`, the curve's last move goes to its first entry instead. A curve
// naming an entry that does not exist is left out with a log line.
eng::RefVector<eng::Sequence> readBezierActionPlist(std::string_view file, float duration,
                                                    bool closed);
// The same for a path already read.
eng::RefVector<eng::Sequence> bezierActions(const BezierPath& path, float duration, bool closed);

} // namespace KVUtils
