#pragma once
// Helpers for the tests of drawing nodes: render a node tree into a small frame
// buffer, write pictures for the caches to read, compare with golden files.
#include "engine/image.h"
#include "engine/node.h"
#include "engine/render_target.h"
#include "engine/renderer.h"
#include "engine/texture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace drawtest {

using eng::Color4B;

// A picture from a function of its pixels (premultiplied values as given).
inline eng::Image picture(int w, int h, const std::function<Color4B(int x, int y)>& fn) {
    eng::Image image(w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, fn(x, y));
    return image;
}

// Writes a picture as a PNG file (the bytes as they are).
inline bool writePicture(const std::string& path, const eng::Image& image) {
    return image.saveToFile(path);
}

// Draws the tree as a scene would (the root's own transform, everything dirty) into a
// frame buffer of w x h pixels, one pixel per point, and answers it upright.
inline eng::Image renderTree(eng::Node* root, int w, int h, eng::Color4F clear = {0, 0, 0, 0}) {
    eng::Renderer renderer;
    eng::RefPtr<eng::RenderTarget> fb = eng::RenderTarget::createFrameBuffer(w, h);
    renderer.beginWithClear(fb.get(), clear);
    root->visit(renderer, eng::AffineTransform::identity(), eng::kFlagTransformDirty);
    renderer.end();
    renderer.flush();
    return fb->readImage();
}

// Compares with tests/engine/golden/<name>; KV_UPDATE_GOLDEN=1 writes the file instead.
inline void expectGolden(const eng::Image& out, const std::string& name) {
    const std::string golden = std::string(KV_SOURCE_DIR) + "/tests/engine/golden/" + name;
    if (std::getenv("KV_UPDATE_GOLDEN")) {
        ASSERT_TRUE(out.saveToFile(golden));
    }
    eng::Image expected = eng::Image::loadFile(golden, eng::AlphaMode::Straight);
    ASSERT_FALSE(expected.empty()) << "no golden picture " << golden;
    expected.setPremultiplied(out.premultiplied()); // the file holds the bytes as drawn
    ASSERT_EQ(expected.width(), out.width());
    ASSERT_EQ(expected.height(), out.height());
    int differing = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (!(out.pixel(x, y) == expected.pixel(x, y))) ++differing;
    EXPECT_EQ(differing, 0) << "pixels differ from " << golden;
}

inline std::string show(Color4B c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ", " + std::to_string(c.a) + ")";
}

} // namespace drawtest
