#pragma once
// What a room's finish button leads to, decided from the room's state and the
// player's stars; the scene base carries it out.
//
//   reward first when the gift is full;
//   in the task run (a room entered with a parameter): to the stage, free the
//   first time, else for 100 stars, else the not-enough-stars dialog;
//   otherwise back to the map with 10 charms to be shown there.
enum class FinishStep {
    OpenReward,     // the gift is full: the reward dialog, finishing after the pick
    StageFirstFree, // the first passage to the stage: free (the flag is then cleared)
    StagePaid,      // to the stage for 100 stars
    StarsNotEnough, // fewer than 100 stars: the dialog, and the room stays
    Map,            // back to the map
};

struct FinishState {
    bool giftFull = false;
    bool taskRun = false;     // the room was entered with a parameter
    bool firstPassage = true; // the stored first-passage flag ("FirstTips003")
    int stars = 0;            // the player's stars, 0 to 100
};

// The price of the stage in the task run.
inline constexpr int kStagePrice = 100;
// Charms a room leaves for the map to show.
inline constexpr int kFinishCharms = 10;

FinishStep decideFinish(const FinishState& state);
