#pragma once
// The one seam between the library and "the Java side": the application code
// that runs outside the engine (on the phone the Android activity, on the
// desktop the game program). The library speaks to it only through the three
// methods of JavaSide and hears from it only through KVUtils::cppCallback.
//
// Outgoing calls are made on the engine thread. Answers may come from any
// thread: cppCallback copies them into a locked queue, and the engine thread
// handles them in arrival order at its next tick, also while the animation
// loop is stopped.
//
// Plugging a Java side in:
//
//     class DesktopJavaSide : public KVUtils::JavaSide { ... };
//     KVUtils::setJavaSide(std::make_shared<DesktopJavaSide>());
//     ...
//     KVUtils::cppCallback(result, "Y", 3); // from any thread, any time
//
// Without a Java side every action does nothing and every query answers "".
#include <memory>
#include <string>
#include <string_view>

namespace KVUtils {

class JavaSide {
  public:
    virtual ~JavaSide() = default;
    // "cpp_actionvoid": a fire-and-forget action.
    virtual void actionVoid(int code, const std::string& payload) = 0;
    // "cpp_actionvoid_callback": an action answered later through cppCallback,
    // with the action's code as the kind.
    virtual void actionVoidCallback(int code, int value, const std::string& payload) = 0;
    // "cpp_action_retstring": a synchronous query.
    virtual std::string actionRetString(int code, const std::string& payload) = 0;
};

// Engine thread. Null removes the Java side (calls become no-ops).
void setJavaSide(std::shared_ptr<JavaSide> side);
JavaSide* javaSide();

// The incoming entry: an answer or an event from the Java side. Thread-safe;
// the text is copied. `kind` is the code of the request being answered, or an
// event kind (16 quit, 54 pause, 55 resume, 56 custom event "name,value", 76,
// 94, 95 sound volumes); result 15 means the system is low on memory.
void cppCallback(int result, std::string_view text, int kind);

} // namespace KVUtils
