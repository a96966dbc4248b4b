#pragma once
// Sprite frames by name, filled from frame lists: a plist whose "frames"
// dictionary names every frame of a sheet picture, in any of the list formats
// packers write (0: x/y/width/height/offsetX/offsetY/originalWidth/
// originalHeight; 1 and 2: "frame", "offset", "rotated", "sourceSize"; 3:
// "textureRect", "textureRotated", "spriteOffset", "spriteSourceSize" and
// "aliases"). The sheet picture is the "metadata" texture file next to the list,
// or the list's own name with ".png". The first frame of a name stays: a later
// list cannot replace it.
//
// The director's purge drops the frames nobody else holds, and then the
// textures only they held. Engine thread only.
#include "engine/math.h"
#include "engine/plist.h"
#include "engine/ref.h"
#include "engine/sprite_frame.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace eng {

class SpriteFrameCache {
  public:
    static SpriteFrameCache& instance();

    // False (with a log line) when the list or its picture cannot be read. A list
    // read before whose frames are all still there is not read again.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture* texture);
    // Frames of a parsed list on a texture; `source` names them for removal by file.
    bool addSpriteFramesWithDictionary(const PlistValue& list, Texture* texture,
                                       const std::string& source = {});
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // By name or alias; null when unknown.
    SpriteFrame* spriteFrameByName(const std::string& name) const;
    size_t frameCount() const { return frames_.size(); }

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    // Frames only the cache holds; answers how many went.
    size_t removeUnusedSpriteFrames();
    void removeSpriteFrames();

  private:
    SpriteFrameCache();
    std::string listKey(const std::string& plist) const;

    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    std::map<std::string, std::string> aliases_;
    std::map<std::string, std::vector<std::string>> files_; // list -> frame names
};

// "{x,y}" / "{{x,y},{w,h}}" texts of frame lists; zeros for what is missing.
Vec2 parsePointText(std::string_view text);
Size parseSizeText(std::string_view text);
Rect parseRectText(std::string_view text);

} // namespace eng
