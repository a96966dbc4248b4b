/*
 * Turns plist frame lists into named sprite frames and hands them out by name or alias. The file
 * overloads obtain the sheet texture, parse the list and pass both to
 * addSpriteFramesWithDictionary(), which fills three maps: frames_ owns the frames, aliases_
 * points extra names at frame names, and files_ records the names each list added. Dropping single
 * frames leaves files_ alone, so it may name frames that are gone; that is how
 * isSpriteFramesWithFileLoaded() sees that a list has to be read again.
 */
#include "engine/sprite_frame_cache.h"

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/texture_cache.h"

#include <cstdlib>

namespace eng {

namespace {
constexpr const char* kTag = "SpriteFrameCache";

// Every number in the text, in order.
std::vector<float> numbersIn(std::string_view text) {
    std::vector<float> out;
    // strtof needs a terminated string, which a string_view does not promise.
    std::string s(text);
    const char* p = s.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            float v = std::strtof(p, &end);
            // A lone sign or dot starts no number; without this step the loop would stay on it
            // forever.
            if (end == p) {
                ++p;
                continue;
            }
            out.push_back(v);
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
} // namespace

Vec2 parsePointText(std::string_view text) {
    std::vector<float> n = numbersIn(text);
    return n.size() >= 2 ? Vec2{n[0], n[1]} : Vec2{};
}

Size parseSizeText(std::string_view text) {
    std::vector<float> n = numbersIn(text);
    return n.size() >= 2 ? Size{n[0], n[1]} : Size{};
}

// Braces and commas only separate: "{{2,3},{10,20}}" reads as 2, 3, 10, 20, giving a 10 x 20
// rectangle at (2, 3). Fewer than four numbers give an empty one, not a partly filled one.
Rect parseRectText(std::string_view text) {
    std::vector<float> n = numbersIn(text);
    return n.size() >= 4 ? Rect{n[0], n[1], n[2], n[3]} : Rect{};
}

SpriteFrameCache& SpriteFrameCache::instance() {
    // Not deleted at exit, so the `this` captured by the purge handler stays valid.
    static SpriteFrameCache* cache = new SpriteFrameCache;
    return *cache;
}

SpriteFrameCache::SpriteFrameCache() {
    Director::instance().addPurgeHandler([this] {
        // Frames go first so the textures only they held can go too.
        if (removeUnusedSpriteFrames() > 0) TextureCache::instance().removeUnusedTextures();
    });
}

// Keying by full path lets different spellings of one list share an entry; a list that does not
// resolve is keyed by the text given.
std::string SpriteFrameCache::listKey(const std::string& plist) const {
    std::string full = FileUtils::instance().fullPathForFilename(plist);
    return full.empty() ? plist : full;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    auto it = files_.find(listKey(plist));
    if (it == files_.end()) return false;
    for (const std::string& name : it->second)
        if (!frames_.count(name)) return false;
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    // A list that lost only some frames is read again in full, but the surviving frames stay the
    // same objects because existing names are skipped.
    if (isSpriteFramesWithFileLoaded(plist)) return true;
    PlistValue list = readPlistFile(plist);
    if (!list.isDict()) {
        ENG_WARN(kTag, "cannot read the frame list \"%s\"", plist.c_str());
        return false;
    }
    std::string textureName(list["metadata"].getString("textureFileName"));
    if (textureName.empty())
        textureName = std::string(list["metadata"].getString("realTextureFileName"));
    std::string picture;
    if (!textureName.empty()) {
        // The picture is looked for beside the list first: "ui/a.plist" naming "a.png" tries
        // "ui/a.png", then plain "a.png".
        picture = folderOf(plist) + textureName;
        if (!FileUtils::instance().isFileExist(picture)) picture = textureName;
    } else {
        size_t dot = plist.rfind('.');
        picture = (dot == std::string::npos ? plist : plist.substr(0, dot)) + ".png";
    }
    Texture* texture = TextureCache::instance().addImage(picture);
    if (!texture) {
        ENG_WARN(kTag, "the frame list \"%s\" has no picture \"%s\"", plist.c_str(),
                 picture.c_str());
        return false;
    }
    return addSpriteFramesWithDictionary(list, texture, listKey(plist));
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureFile) {
    // The picture is fetched before the list is looked up, so a missing picture answers false even
    // for a list already loaded.
    Texture* texture = TextureCache::instance().addImage(textureFile);
    if (!texture) {
        ENG_WARN(kTag, "the frame list \"%s\" has no picture \"%s\"", plist.c_str(),
                 textureFile.c_str());
        return false;
    }
    return addSpriteFramesWithFile(plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture* texture) {
    // For a list already loaded the texture passed in is ignored; its frames keep the one they
    // have.
    if (isSpriteFramesWithFileLoaded(plist)) return true;
    PlistValue list = readPlistFile(plist);
    if (!list.isDict() || !texture) {
        ENG_WARN(kTag, "cannot read the frame list \"%s\"", plist.c_str());
        return false;
    }
    return addSpriteFramesWithDictionary(list, texture, listKey(plist));
}

bool SpriteFrameCache::addSpriteFramesWithDictionary(const PlistValue& list, Texture* texture,
                                                     const std::string& source) {
    const PlistValue& frames = list["frames"];
    if (!frames.isDict() || !texture) {
        ENG_WARN(kTag, "a frame list without frames");
        return false;
    }
    const int format = list["metadata"].getInt("format", 0);
    if (format < 0 || format > 3) {
        ENG_WARN(kTag, "frame list format %d is not known", format);
        return false;
    }
    // Created only after the checks above: an entry without names counts as loaded, so a refused
    // list must not leave one behind.
    std::vector<std::string>& names = files_[source];
    for (const auto& [name, f] : frames.entries()) {
        if (!f.isDict()) continue;
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size original;
        if (format == 0) {
            rect = {f.getFloat("x"), f.getFloat("y"), f.getFloat("width"), f.getFloat("height")};
            offset = {f.getFloat("offsetX"), f.getFloat("offsetY")};
            original = {std::abs(f.getFloat("originalWidth")),
                        std::abs(f.getFloat("originalHeight"))};
        } else if (format == 3) {
            rect = parseRectText(f.getString("textureRect"));
            rotated = f.getBool("textureRotated");
            offset = parsePointText(f.getString("spriteOffset"));
            original = parseSizeText(f.getString("spriteSourceSize"));
            // Aliases are registered before the duplicate-name check below, so they count even
            // when the frame itself was already there. The first owner of an alias keeps it.
            for (const PlistValue& alias : f["aliases"].items()) {
                std::string a(alias.asString());
                if (!a.empty() && !aliases_.count(a)) aliases_[a] = name;
            }
        } else {
            rect = parseRectText(f.getString("frame"));
            rotated = format == 2 && f.getBool("rotated");
            offset = parsePointText(f.getString("offset"));
            original = parseSizeText(f.getString("sourceSize"));
        }
        // Lists that give no original size are taken as untrimmed.
        if (original.empty()) original = rect.size;
        // A name already present is not recorded for this list either, so removing this list later
        // leaves the earlier list's frame in place.
        if (frames_.count(name)) continue;
        SpriteFrame* frame = SpriteFrame::create(texture, rect, rotated, offset, original);
        if (!frame) continue;
        frames_[name] = frame;
        names.push_back(name);
    }
    return true;
}

// A frame added here is not entered in files_. An existing name keeps its old frame without a
// warning.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame || name.empty() || frames_.count(name)) return;
    frames_[name] = frame;
}

// A real frame name wins over an equal alias. The pointer is borrowed: a caller that keeps it must
// hold a reference, or a purge may drop the frame.
SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (it != frames_.end()) return it->second.get();
    auto alias = aliases_.find(name);
    if (alias != aliases_.end()) {
        it = frames_.find(alias->second);
        if (it != frames_.end()) return it->second.get();
    }
    return nullptr;
}

// Removing by alias erases the frame under its real name, so its other aliases then find nothing
// as well.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (frames_.erase(name) == 0) {
        auto alias = aliases_.find(name);
        if (alias != aliases_.end()) frames_.erase(alias->second);
    }
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = files_.find(listKey(plist));
    if (it == files_.end()) return;
    for (const std::string& name : it->second)
        frames_.erase(name);
    files_.erase(it);
}

size_t SpriteFrameCache::removeUnusedSpriteFrames() {
    size_t removed = 0;
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of one is the reference held by frames_ itself, so nobody else uses the frame.
        if (it->second->referenceCount() == 1) {
            it = frames_.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    aliases_.clear();
    files_.clear();
}

} // namespace eng
