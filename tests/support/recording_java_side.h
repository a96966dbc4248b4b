#pragma once
// A Java side for tests above the engine: it writes down every call (with the
// engine clock's time) and answers queries from a table. Header only; for test
// binaries that link the platform layer.
#include "engine/clock.h"
#include "platform/java_side.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct JavaCall {
    std::string method; // "void", "callback" or "query"
    int code = 0;
    int value = 0;
    std::string payload;
    int64_t millis = 0; // when it was made
};

class RecordingJavaSide : public KVUtils::JavaSide {
  public:
    void actionVoid(int code, const std::string& payload) override {
        add({"void", code, 0, payload});
    }
    void actionVoidCallback(int code, int value, const std::string& payload) override {
        add({"callback", code, value, payload});
    }
    std::string actionRetString(int code, const std::string& payload) override {
        add({"query", code, 0, payload});
        auto it = answers.find(code);
        return it == answers.end() ? std::string() : it->second;
    }

    // The last call with this code, or null.
    const JavaCall* last(int code) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->code == code) return &*it;
        return nullptr;
    }
    size_t count(int code) const {
        size_t n = 0;
        for (const JavaCall& call : calls)
            n += call.code == code;
        return n;
    }

    std::vector<JavaCall> calls;
    std::map<int, std::string> answers;

  private:
    void add(JavaCall call) {
        call.millis = eng::Clock::instance().nowMillis();
        calls.push_back(std::move(call));
    }
};

} // namespace testsupport
