#pragma once
// Shared set-up of the platform tests: a fresh director on the fixed clock, a
// fresh bridge, and a Java side that writes down every call and answers
// queries from a table.
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "platform/kv_utils.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platformtest {

struct JavaCall {
    std::string method; // "void", "callback" or "query"
    int code = 0;
    int value = 0;
    std::string payload;
};

class RecordingJavaSide : public KVUtils::JavaSide {
  public:
    void actionVoid(int code, const std::string& payload) override {
        calls.push_back({"void", code, 0, payload});
    }
    void actionVoidCallback(int code, int value, const std::string& payload) override {
        calls.push_back({"callback", code, value, payload});
    }
    std::string actionRetString(int code, const std::string& payload) override {
        calls.push_back({"query", code, 0, payload});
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
};

class PlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Clock::instance().reset();
        director().reset();
        KVUtils::resetBridge();
        KVUtils::cancelDelayedJobs();
        KVUtils::resetClickThrottles();
        KVUtils::resetDeviceAnswers();
        java = std::make_shared<RecordingJavaSide>();
        KVUtils::setJavaSide(java);
    }
    void TearDown() override {
        KVUtils::setJavaSide(nullptr);
        KVUtils::resetBridge();
        KVUtils::cancelDelayedJobs();
        director().reset();
    }

    static eng::Director& director() { return eng::Director::instance(); }
    static void frames(int n = 1) { director().advanceFixedFrames(n); }

    // A scene that is running after one tick.
    eng::Scene* runScene() {
        eng::Scene* scene = eng::Scene::create();
        director().runWithScene(scene);
        frames(1);
        return scene;
    }

    std::shared_ptr<RecordingJavaSide> java;
};

} // namespace platformtest
