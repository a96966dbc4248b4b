#pragma once
// One photo of the in-game album.
#include <string>

struct MLocalPhotoInfo {
    // The file's name ("20150601120000.png"); the file itself is the temporary
    // folder's "GalaNight" + name (MUtils::getLocalPhotoPath).
    std::string name;
    // Liked on the map's photo blog; kept for the run only (false when loaded).
    bool liked = false;
};
