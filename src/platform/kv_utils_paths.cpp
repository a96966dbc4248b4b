/*
 * Keeps the parsed path of a plist under its file name and builds fresh engine actions from it on
 * every call. Parsing accepts short entries and does not check indices; the building step checks
 * each curve against the entries and drops bad ones singly.
 */
#include "platform/kv_utils_paths.h"

#include "engine/action_instant.h"
#include "engine/action_interval.h"
#include "engine/log.h"
#include "engine/plist.h"
#include "platform/kv_utils_strings.h"

#include <map>

namespace KVUtils {

namespace {

// A map keeps its elements in place when others are added, so references handed out by
// preReadBezierPlist hold until clearBezierPlistCache. The transparent compare allows a lookup by
// string_view without building a string.
std::map<std::string, BezierPath, std::less<>> g_paths;

eng::Vec2 pointOf(std::string_view text) {
    eng::Vec2 p;
    parsePositionCString(text, p.x, p.y);
    return p;
}

BezierPath parsePath(const eng::PlistValue& root, std::string_view file) {
    BezierPath path;
    if (!root.isDict()) {
        ENG_WARN("KVUtils", "%s: %.*s is not a path dictionary", "readBezierActionPlist",
                 static_cast<int>(file.size()), file.data());
        return path;
    }
    for (const eng::PlistValue& item : root["points"].items()) {
        std::vector<std::string> parts;
        split(item.asString(), "|", parts);
        BezierPathEntry entry;
        // A text with fewer parts leaves the remaining points at their defaults, and the entry is
        // still added so that later indices keep their meaning.
        if (parts.size() > 0) entry.point = pointOf(parts[0]);
        if (parts.size() > 1) entry.control1 = pointOf(parts[1]);
        if (parts.size() > 2) entry.control2 = pointOf(parts[2]);
        path.entries.push_back(entry);
    }
    for (const eng::PlistValue& item : root["curves"].items()) {
        std::vector<int> indices;
        parseIntString(item.asString(), indices);
        path.curves.push_back(std::move(indices));
    }
    return path;
}

} // namespace

const BezierPath& preReadBezierPlist(std::string_view file) {
    auto it = g_paths.find(file);
    if (it != g_paths.end()) return it->second;
    BezierPath path = parsePath(eng::readPlistFile(file), file);
    // A failed read is kept too, as an empty path, so the file is not tried again until the cache
    // is cleared.
    return g_paths.emplace(std::string(file), std::move(path)).first->second;
}

void clearBezierPlistCache() {
    g_paths.clear();
}

eng::RefVector<eng::Sequence> bezierActions(const BezierPath& path, float duration, bool closed) {
    eng::RefVector<eng::Sequence> sequences;
    const int entryCount = static_cast<int>(path.entries.size());
    for (size_t c = 0; c < path.curves.size(); ++c) {
        const std::vector<int>& curve = path.curves[c];
        if (curve.empty()) continue;
        bool valid = true;
        for (int index : curve)
            valid = valid && index >= 0 && index < entryCount;
        if (!valid) {
            ENG_WARN("KVUtils", "%s: curve %zu names a point that does not exist",
                     "readBezierActionPlist", c);
            continue;
        }
        std::vector<eng::FiniteTimeAction*> steps;
        steps.push_back(eng::Place::create(path.entries[static_cast<size_t>(curve[0])].point));
        for (size_t i = 1; i < curve.size(); ++i) {
            // On a closed curve 0,1,2,3 the moves end at 1, 2 and 0: the last index is replaced,
            // though it must still be in range.
            const bool backToStart = closed && i + 1 == curve.size();
            const BezierPathEntry& previous = path.entries[static_cast<size_t>(curve[i - 1])];
            const BezierPathEntry& current =
                path.entries[static_cast<size_t>(backToStart ? curve[0] : curve[i])];
            // Each move takes the full duration, so a curve of four indices lasts three times as
            // long.
            steps.push_back(eng::BezierTo::create(
                duration, {previous.control2, current.control1, current.point}));
        }
        if (eng::Sequence* sequence = eng::Sequence::create(steps))
            sequences.emplace_back(sequence);
    }
    return sequences;
}

eng::RefVector<eng::Sequence> readBezierActionPlist(std::string_view file, float duration,
                                                    bool closed) {
    return bezierActions(preReadBezierPlist(file), duration, closed);
}

} // namespace KVUtils
