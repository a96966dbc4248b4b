// The in-game album: at most ten photos in the temporary folder, their names
// kept in the store under "localPhotos".
//
// A new photo's picture is written before the list changes, and the list is
// stored before the oldest file goes, so a failed save or a kill at any moment
// never leaves an entry without its picture.
#include "data/m_utils.h"
#include "data/m_utils_store.h"
#include "engine/file_utils.h"
#include "platform/kv_utils_capture.h"
#include "platform/kv_utils_device.h"
#include "platform/kv_utils_strings.h"

#include <algorithm>

void MUtils::initLocalPhotos() {
    const std::string stored = mutils::store().getStringForKey(kKeyLocalPhotos, "");
    if (stored.empty()) return;
    std::vector<std::string> names;
    KVUtils::split(stored, "|", names);
    s_localPhotos.clear();
    for (std::string& name : names) {
        if (name.empty()) continue;
        if (!eng::FileUtils::isPlainFileName(name)) {
            mutils::logLine("initLocalPhotos", "left out the stored name \"" + name + "\"");
            continue;
        }
        if (static_cast<int>(s_localPhotos.size()) == kMaxLocalPhotos) break;
        s_localPhotos.push_back({std::move(name), false});
    }
}

std::string MUtils::addLocalPhoto() {
    const std::string name = KVUtils::localTimeStamp() + ".png";
    const std::string destination = getLocalPhotoPath(name);
    if (destination.empty()) return {};
    // The temporary "screenshot.jpg" first, as the share and mail actions make it.
    const std::string screenshot = KVUtils::saveLastScreenShot(true, false);
    if (screenshot.empty()) {
        mutils::logLine("addLocalPhoto", "the screenshot could not be saved; the album is kept");
        return {};
    }
    if (!KVUtils::copyFile(screenshot, destination)) {
        mutils::logLine("addLocalPhoto",
                        "the photo could not be written to " + destination + "; the album is kept");
        return {};
    }
    // A photo taken within the same second wrote over the file of that name:
    // it is now the newest, and keeps one entry.
    std::erase_if(s_localPhotos, [&](const MLocalPhotoInfo& info) { return info.name == name; });
    std::string replaced;
    if (static_cast<int>(s_localPhotos.size()) >= kMaxLocalPhotos) {
        replaced = s_localPhotos.front().name;
        s_localPhotos.erase(s_localPhotos.begin());
    }
    s_localPhotos.push_back({name, false});
    saveLocalPhotos();
    if (!replaced.empty()) {
        const std::string path = getLocalPhotoPath(replaced);
        if (!path.empty()) eng::FileUtils::instance().removeFile(path);
    }
    return name;
}

void MUtils::saveLocalPhotos() {
    std::string joined;
    const int size = getLocalPhotosSize();
    for (int i = 0; i < size; ++i) {
        const std::string& name = s_localPhotos[static_cast<size_t>(i)].name;
        if (name.empty()) continue;
        if (!joined.empty()) joined += '|';
        joined += name;
    }
    mutils::store().setStringForKey(kKeyLocalPhotos, joined);
    flushStore("saveLocalPhotos");
}

std::string MUtils::removeLocalPhoto(int index) {
    if (index < 0 || index >= getLocalPhotosSize()) return {};
    std::string name = std::move(s_localPhotos[static_cast<size_t>(index)].name);
    s_localPhotos.erase(s_localPhotos.begin() + index);
    saveLocalPhotos();
    return name;
}

int MUtils::getLocalPhotosSize() {
    return std::min(static_cast<int>(s_localPhotos.size()), kMaxLocalPhotos);
}

MLocalPhotoInfo* MUtils::getLocalPhotoInfo(int index) {
    if (index < 0 || index >= getLocalPhotosSize()) return nullptr;
    return &s_localPhotos[static_cast<size_t>(index)];
}

bool MUtils::is2LocalPhotoMax() {
    return getLocalPhotosSize() == kMaxLocalPhotos;
}

std::string MUtils::getLocalPhotoPath(const std::string& name) {
    if (name.empty()) return {};
    return KVUtils::pathInTemporaryFolder(kLocalPhotoFilePrefix + name);
}
