#pragma once
// Shared set-up of the painting tests: the sound stage (fixed clock, a silent
// recording audio engine, the asset root in a fresh folder), one design point
// per frame pixel, a running scene, brush and picture files written on demand,
// fingers driven through the view as the host sends them, and the pixel
// arithmetic the blends must match.
#include "engine/director.h"
#include "engine/image.h"
#include "engine/scene.h"
#include "engine/texture_cache.h"
#include "engine/view.h"
#include "framework/kv_base.h"
#include "platform/kv_utils_time.h"
#include "support/sound_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace paintingtest {

using eng::Color4B;
using eng::Vec2;

// Premultiplied pixel arithmetic, per channel, as the blends are defined.
inline Color4B over(Color4B s, Color4B d) {
    auto ch = [&](uint8_t sc, uint8_t dc) {
        return uint8_t(std::min(255, sc + eng::mulUn8(dc, 255 - s.a)));
    };
    return {ch(s.r, d.r), ch(s.g, d.g), ch(s.b, d.b), ch(s.a, d.a)};
}
// Source factor zero, destination one minus source alpha.
inline Color4B erase(Color4B s, Color4B d) {
    const unsigned k = 255u - s.a;
    return {eng::mulUn8(d.r, k), eng::mulUn8(d.g, k), eng::mulUn8(d.b, k), eng::mulUn8(d.a, k)};
}
// Source factor zero, destination source alpha.
inline Color4B mask(Color4B s, Color4B d) {
    return {eng::mulUn8(d.r, s.a), eng::mulUn8(d.g, s.a), eng::mulUn8(d.b, s.a),
            eng::mulUn8(d.a, s.a)};
}

// A pixel of an upright picture by canvas pixel coordinates (y up from the bottom).
inline Color4B at(const eng::Image& upright, int x, int y) {
    return upright.pixel(x, upright.height() - 1 - y);
}

// What 2 x 2 white stamps centred on the points (canvas pixels) leave on a
// transparent w x h picture: each lights the pixels x - 1 and x, y - 1 and y.
inline eng::Image stampsAt(int w, int h, const std::vector<Vec2>& points) {
    eng::Image out(w, h, true);
    for (Vec2 p : points)
        for (int dy = -1; dy <= 0; ++dy)
            for (int dx = -1; dx <= 0; ++dx)
                out.setPixel(int(p.x) + dx, h - 1 - (int(p.y) + dy), {255, 255, 255, 255});
    return out;
}

class PaintingTest : public testsupport::SoundStage {
  protected:
    void SetUp() override {
        SoundStage::SetUp();
        KVUtils::resetClickThrottles();
        KVBase::globalMovingTouchId = -1;
        director().view().setFrameSize({768, 1024});
        director().view().setDesignResolutionSize(768, 1024, eng::ResolutionPolicy::ShowAll);
        scene = eng::Scene::create();
        director().runWithScene(scene);
        frames(1);
    }
    void TearDown() override {
        director().reset();
        eng::TextureCache::instance().removeAllTextures();
        KVBase::globalMovingTouchId = -1;
        SoundStage::TearDown();
    }

    static eng::Director& director() { return eng::Director::instance(); }

    // A picture file of straight colours (premultiplied when loaded).
    void writePicture(const std::string& name, int w, int h,
                      const std::function<Color4B(int x, int y)>& colour) const {
        eng::Image image(w, h, false);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, colour(x, y));
        const std::filesystem::path path = assets.file(name);
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(image.saveToFile(path.string())) << name;
    }
    void writeSolid(const std::string& name, int w, int h, Color4B colour = {255, 255, 255, 255}) {
        writePicture(name, w, h, [colour](int, int) { return colour; });
    }
    // The picture as a texture holds it: premultiplied, top row first.
    eng::Image loaded(const std::string& name) const {
        return eng::Image::loadFile(assets.file(name));
    }

    // Fingers in design points (y up), through the view like host input.
    void down(intptr_t finger, Vec2 p) {
        const Vec2 px = director().view().designToFrame(p);
        director().view().touchBegin(finger, px.x, px.y);
    }
    void move(intptr_t finger, Vec2 p) {
        const Vec2 px = director().view().designToFrame(p);
        director().view().touchMove(finger, px.x, px.y);
    }
    void up(intptr_t finger, Vec2 p) {
        const Vec2 px = director().view().designToFrame(p);
        director().view().touchEnd(finger, px.x, px.y);
    }
    // Down at the first point, a move to each of the others, up at the last.
    void stroke(const std::vector<Vec2>& points, intptr_t finger = 1) {
        down(finger, points.front());
        for (size_t i = 1; i < points.size(); ++i)
            move(finger, points[i]);
        up(finger, points.back());
    }

    eng::Scene* scene = nullptr;
};

} // namespace paintingtest
