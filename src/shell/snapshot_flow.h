#pragma once
// The rooms' camera: taking the photo and what the camera panel's buttons do.
// The scene base wraps these with its hooks (the interface hidden before the
// photo and shown again after it, the room told when the panel closes):
//
//     hideInterface();
//     SnapshotFlow::showSnapshot(this, "", [this](eng::Node* node, KVTouchEvent*) {
//         if (SnapshotFlow::onSnapshotClick(node)) onSnapshotClosed(true);
//     });
//     showInterface();
//
// The buttons: "button1" shares the photo, "button2" mails it, "button3" saves
// it into the device's album, "button4" into the game's own album (with the
// photo flying into a phone); the album saves take one tap in 2 s. Every
// button plays "Common:button", "close" plays "Common:close". Engine thread only.
#include "framework/kv_touch_event.h"

#include <cstdint>
#include <string>

namespace eng {
class Node;
}
class HNSnapshotLayerJson;

class SnapshotFlow {
  public:
    static constexpr const char* kPanelLayout = "game/json/snapshot_portrait.json";
    static constexpr const char* kWatermark = "appIcon.png";
    static constexpr const char* kPhone = "button/phone.png";
    static constexpr const char* kHearts = "particles/love_002.plist";
    // The album's name on the device, and the prefix of the photo files.
    static constexpr const char* kAlbumName = "GalaNight";
    // The store setting naming the game's account on the social network photos
    // are shared to (configuration of the build, not code).
    static constexpr const char* kShareAccountSetting = "Google:SHARE_ACCOUNT_ID";
    static constexpr int kTopZOrder = 9000;
    static constexpr int64_t kSaveIntervalMs = 2000;
    static constexpr const char* kDeviceAlbumThrottle = "photos";
    static constexpr const char* kGameAlbumThrottle = "savephotos";

    // Plays "Common:camera", lays the overlay picture (when a file is given:
    // at the visible origin, as wide as the visible area) and the watermark
    // (the visible area's bottom-right corner, 20 points in) over the room,
    // photographs the room in device pixels and opens the panel on it in the
    // running scene, with onClick as its button callback. The overlay and the
    // watermark go again at once. Answers the panel, or null.
    static HNSnapshotLayerJson* showSnapshot(eng::Node* room, const std::string& overlayFile,
                                             KVTouchCallback onClick);

    // Does what the panel's node stands for, by its name. True for "close":
    // the panel is closing and the room hears of it.
    static bool onSnapshotClick(eng::Node* node);

    // The actions on the last screenshot.
    // Saved as the temporary "screenshot.jpg" and shared (action 8).
    static void sharePhoto();
    // Saved as the temporary "screenshot.jpg" and mailed (action 2).
    static void mailPhoto();
    // The mail: "Google:EMAIL_SHARE" with its "%s" replaced, as plain text, by
    // the store link "Google:THIS_APP_STORE_URL_LONG", and the attachment's
    // path appended.
    static std::string shareMailText(const std::string& attachment);
    // Into the device's album; answers the path written, or empty text.
    static std::string saveToDeviceAlbum();
    // Into the game's album (MUtils::addLocalPhoto); once written, the photo
    // of the panel (when it has "pic" and "frame") flies into a phone. Answers
    // the new photo's name, or empty text when nothing was written.
    static std::string saveToGameAlbum(HNSnapshotLayerJson* panel);

  private:
    static void flyToPhone(HNSnapshotLayerJson* panel);
};
