#pragma once
// Small actions for sequences on framework nodes: showing or hiding some node,
// setting the z-order, the enabled state or the user tag, stopping a sound
// effect, and a delay of random length. Each create answers an autoreleased
// action.
#include "engine/action.h"
#include "engine/ref.h"

class KVBase;

namespace eng {
class Node;
}

// Makes the given node visible (not necessarily the action's target; the
// target when none is given). The node is watched weakly.
class KVActionShow : public eng::ActionInstant {
  public:
    static KVActionShow* create(eng::Node* node = nullptr);
    KVActionShow* clone() const override;

  protected:
    void execute() override;

  private:
    explicit KVActionShow(eng::Node* node) : node_(node), hasNode_(node != nullptr) {}
    eng::WeakPtr<eng::Node> node_;
    bool hasNode_;
};

// Hides the given node (the target when none is given).
class KVActionHide : public eng::ActionInstant {
  public:
    static KVActionHide* create(eng::Node* node = nullptr);
    KVActionHide* clone() const override;

  protected:
    void execute() override;

  private:
    explicit KVActionHide(eng::Node* node) : node_(node), hasNode_(node != nullptr) {}
    eng::WeakPtr<eng::Node> node_;
    bool hasNode_;
};

// Sets the target's local z-order.
class KVActionSetZOrder : public eng::ActionInstant {
  public:
    static KVActionSetZOrder* create(int zOrder);
    KVActionSetZOrder* clone() const override;

  protected:
    void execute() override;

  private:
    explicit KVActionSetZOrder(int zOrder) : zOrder_(zOrder) {}
    int zOrder_;
};

// setEnabled(enabled, recursive) on the target's framework part.
class KVActionSetEnabled : public eng::ActionInstant {
  public:
    static KVActionSetEnabled* create(bool enabled, bool recursive);
    KVActionSetEnabled* clone() const override;

  protected:
    void execute() override;

  private:
    KVActionSetEnabled(bool enabled, bool recursive) : enabled_(enabled), recursive_(recursive) {}
    bool enabled_;
    bool recursive_;
};

// setUserTag(tag) on the target's framework part.
class KVActionSetUserTag : public eng::ActionInstant {
  public:
    static KVActionSetUserTag* create(float tag);
    KVActionSetUserTag* clone() const override;

  protected:
    void execute() override;

  private:
    explicit KVActionSetUserTag(float tag) : tag_(tag) {}
    float tag_;
};

// Stops a playing sound effect by its id.
class KVActionStopEffect : public eng::ActionInstant {
  public:
    static KVActionStopEffect* create(unsigned effectId);
    KVActionStopEffect* clone() const override;

  protected:
    void execute() override;

  private:
    explicit KVActionStopEffect(unsigned effectId) : effectId_(effectId) {}
    unsigned effectId_;
};

// A delay of min + randomInt(int((max - min) * 10000)) / 10000 seconds, drawn at
// creation and again at every start; with max at or below min it lasts min.
class KVActionDelayTimeRandom : public eng::ActionInterval {
  public:
    static KVActionDelayTimeRandom* create(float minSeconds, float maxSeconds);
    KVActionDelayTimeRandom* clone() const override;
    void startWithTarget(eng::Node* target) override;
    void update(float t) override { (void)t; }

    float minDuration() const { return min_; }
    float maxDuration() const { return max_; }

  private:
    KVActionDelayTimeRandom(float minSeconds, float maxSeconds);
    void draw();
    float min_, max_;
};
