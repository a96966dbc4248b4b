#pragma once
// Shared set-up of the platform tests: a fresh director on the fixed clock, a
// fresh bridge, and a Java side that writes down every call and answers
// queries from a table.
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "platform/kv_utils.h"
#include "support/recording_java_side.h"

#include <gtest/gtest.h>

#include <memory>

namespace platformtest {

using testsupport::JavaCall;
using testsupport::RecordingJavaSide;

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
