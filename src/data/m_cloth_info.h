#pragma once
// The cloth pieces the reward dialog hands out and the tailoring recipes that
// turn them into garments in the clothing studio.
#include <string>

// The three kinds of cloth piece. A reward gift carries its kind as a plain
// number (its user tag), so any int may arrive here by a cast: a value other
// than 1, 2 or 3 names no kind, and every operation given one does nothing or
// answers 0.
enum class MClothPiece : int {
    Fastener = 1,
    Material = 2,
    Drawing = 3,
};

// One tailoring recipe, filled from a ClothTemplate row.
struct MClothInfo {
    std::string garment; // the garment it yields, kind ':' item number ("kilt:013")
    int fastener = 0;    // pieces needed of each kind
    int material = 0;
    int drawing = 0;
    bool obtained = false; // the garment has been tailored (kept in the store)
};
