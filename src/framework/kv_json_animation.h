#pragma once
// KVJsonAnimation: one named animation of a layout of the older format: per
// animated node one track (an engine action sequence built from the file's
// keyframes, repeated forever when the animation loops, tagged with the
// track's action tag). The animation keeps its actions; its nodes are held
// weakly, so a node destroyed meanwhile is skipped.
#include "engine/action.h"
#include "engine/ref.h"

#include <vector>

namespace eng {
class Node;
}

class KVJsonAnimation {
  public:
    KVJsonAnimation() = default;
    KVJsonAnimation(const KVJsonAnimation&) = delete;
    KVJsonAnimation& operator=(const KVJsonAnimation&) = delete;

    void addTrack(eng::Node* node, eng::Action* action);
    size_t trackCount() const { return tracks_.size(); }
    // Null once the node has gone.
    eng::Node* nodeAt(size_t index) const;
    eng::Action* actionAt(size_t index) const;

    // Seconds: the latest end of a track.
    float getDuration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }
    bool isLoop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }

    // Runs every track on its node; before that each node stops all its
    // actions (stopAll) or only the one carrying the track's tag.
    void playAnimation(bool stopAll);
    // Each node stops its action carrying the track's tag.
    void stopAnimation();
    // Whether a node runs an action carrying its track's tag.
    bool isAnimationPlaying() const;

  private:
    struct Track {
        eng::WeakPtr<eng::Node> node;
        eng::RefPtr<eng::Action> action;
    };
    std::vector<Track> tracks_;
    float duration_ = 0;
    bool loop_ = false;
};
