#pragma once
// Events handed to listeners: touches, keys and custom events by name.
// Any listener may stop an event from reaching the listeners after it.
#include "engine/touch.h"

#include <string>
#include <vector>

namespace eng {

class Node;

class Event {
  public:
    enum class Type { Touch, Keyboard, Custom };

    Type type() const { return type_; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    // The node of the listener being called (null for fixed-priority listeners).
    Node* currentTarget() const { return currentTarget_; }

  protected:
    explicit Event(Type type) : type_(type) {}

  private:
    friend class EventDispatcher;
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class EventTouch : public Event {
  public:
    EventTouch(TouchPhase phase, std::vector<Touch*> touches)
        : Event(Type::Touch), phase_(phase), touches_(std::move(touches)) {}
    TouchPhase phase() const { return phase_; }
    const std::vector<Touch*>& touches() const { return touches_; }

  private:
    TouchPhase phase_;
    std::vector<Touch*> touches_;
};

// Key codes in the engine's numbering; only the phone's keys are named.
enum class KeyCode : int {
    None = 0,
    Back = 6,
    Menu = 18,
};

class EventKeyboard : public Event {
  public:
    EventKeyboard(KeyCode code, bool pressed)
        : Event(Type::Keyboard), code_(code), pressed_(pressed) {}
    KeyCode keyCode() const { return code_; }
    bool isPressed() const { return pressed_; }

  private:
    KeyCode code_;
    bool pressed_;
};

class EventCustom : public Event {
  public:
    explicit EventCustom(std::string name, void* userData = nullptr)
        : Event(Type::Custom), name_(std::move(name)), userData_(userData) {}
    const std::string& eventName() const { return name_; }
    void* userData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }

  private:
    std::string name_;
    void* userData_;
};

} // namespace eng
