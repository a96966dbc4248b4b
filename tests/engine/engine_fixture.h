#pragma once
// Shared set-up of the engine tests: a fresh director on the fixed clock, a
// running scene on demand, and nodes that report their life and their draws.
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace enginetest {

// Plain nodes draw nothing, so one renderer serves every visit of these tests.
inline eng::Renderer& testRenderer() {
    static eng::Renderer renderer;
    return renderer;
}

// Counts live instances and records draws and life-cycle calls in a shared log.
class ProbeNode : public eng::Node {
  public:
    ProbeNode(std::string label, std::vector<std::string>* log, int* alive = nullptr)
        : label_(std::move(label)), log_(log), alive_(alive) {
        if (alive_) ++*alive_;
    }
    static ProbeNode* make(const std::string& label, std::vector<std::string>* log,
                           int* alive = nullptr) {
        return eng::createNode<ProbeNode>(label, log, alive);
    }

    void draw(eng::Renderer&, const eng::AffineTransform& t, uint32_t) override {
        lastDrawTransform = t;
        record("draw");
    }
    void onEnter() override {
        eng::Node::onEnter();
        record("enter");
    }
    void onEnterTransitionDidFinish() override {
        eng::Node::onEnterTransitionDidFinish();
        record("enterDone");
    }
    void onExitTransitionDidStart() override {
        eng::Node::onExitTransitionDidStart();
        record("exitStart");
    }
    void onExit() override {
        eng::Node::onExit();
        record("exit");
    }
    void cleanup() override {
        eng::Node::cleanup();
        record("cleanup");
    }
    void update(float dt) override {
        lastDt = dt;
        record("update");
    }

    const std::string& label() const { return label_; }
    eng::AffineTransform lastDrawTransform;
    float lastDt = 0;

  protected:
    ~ProbeNode() override {
        if (alive_) --*alive_;
    }

  private:
    void record(const char* what) {
        if (log_) log_->push_back(label_ + ":" + what);
    }
    std::string label_;
    std::vector<std::string>* log_;
    int* alive_;
};

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Clock::instance().reset();
        director().reset();
    }
    void TearDown() override { director().reset(); }

    static eng::Director& director() { return eng::Director::instance(); }
    // Outlives the scene, which is torn down after the test body.
    std::vector<std::string> log;
    static void frames(int n) { director().advanceFixedFrames(n); }

    // A scene that is running after one tick.
    eng::Scene* runScene() {
        eng::Scene* scene = eng::Scene::create();
        director().runWithScene(scene);
        frames(1);
        return scene;
    }

    void visitScene() {
        if (eng::Scene* scene = director().runningScene())
            scene->visit(testRenderer(), eng::AffineTransform::identity(),
                         eng::kFlagTransformDirty);
    }
};

} // namespace enginetest
