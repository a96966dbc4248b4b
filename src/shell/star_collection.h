#pragma once
// The stars a room hands out in one visit and the gift they fill: a value
// type with the rules, so the scene base only animates what it answers.
//
//     StarCollection stars;                  // goal 10 (the training room sets 4)
//     if (stars.collect(1)) giftBar->to(stars.giftPercent());
//
// The collection runs from 0 to the goal once per visit; when the goal is
// reached no more stars are handed out until the reward resets it. Opening the
// reward stops collecting for the rest of the visit.
#include "engine/math.h"

class StarCollection {
  public:
    static constexpr int kDefaultGoal = 10;
    // The gift point's circle around the gift bar's centre.
    static constexpr float kGiftRadius = 35.0f;

    int goal() const { return goal_; }
    // A goal below 1 counts as 1.
    void setGoal(int goal) { goal_ = goal < 1 ? 1 : goal; }
    int collected() const { return collected_; }
    bool isCollecting() const { return collecting_; }
    void setCollecting(bool on) { collecting_ = on; }
    bool isGoalReached() const { return collected_ >= goal_; }

    // Whether stars may still be handed out (below the goal, still collecting).
    bool canCollect() const { return collecting_ && collected_ < goal_; }
    // Adds count when stars may be handed out; answers whether it did.
    bool collect(int count);
    // Back to none collected (a reward was picked).
    void resetCollected() { collected_ = 0; }

    // collected * 100 / goal, at most 100 (whole percent, as the bar shows it).
    int giftPercent() const;

    // The point of the gift bar's glow for a percentage: on the circle of
    // radius 35 around `centre`, starting at the top and turning clockwise like
    // the radial bar (25 % at the right, 50 % at the bottom).
    static eng::Vec2 giftPoint(const eng::Vec2& centre, float percent);

  private:
    int goal_ = kDefaultGoal;
    int collected_ = 0;
    bool collecting_ = true;
};
