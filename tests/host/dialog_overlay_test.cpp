/*
 * Checks the overlay that shows a pending request over the game's picture: which buttons each
 * request code gets, where they can be hit, and what is painted. Each test shows a request for a
 * 540 x 960 frame, which lays out the buttons, and then reads their boxes back, so no button
 * position is written into the tests.
 */
#include "host/dialog_overlay.h"

#include <gtest/gtest.h>

namespace {
using namespace host;

const std::string kFont = std::string(KV_DEFAULT_FONT_DIR) + "/DejaVuSans.ttf";

// Only exact matches count, so the blended pixels at the edges of letters are left out.
int countPixels(const eng::Image& image, eng::Color4B color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == color;
    return n;
}

TEST(DialogOverlay, OffersTheButtonsOfEachRequestAndFindsThemUnderTheMouse) {
    struct Case {
        int code;
        std::vector<std::string> labels;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {3, {"Yes", "No"}, {"Y", "N"}}, {7, {"OK"}, {""}}, {90, {"Movie over"}, {""}}};
    DialogOverlay overlay(kFont);
    EXPECT_FALSE(overlay.isShown());
    for (const Case& c : cases) {
        overlay.show({c.code, 0, "Title|A question that is long enough to need a second line"}, 540,
                     960);
        // Stops the test on a wrong count, since the loop below indexes both lists.
        ASSERT_EQ(overlay.buttons().size(), c.labels.size()) << c.code;
        for (size_t i = 0; i < c.labels.size(); ++i) {
            const DialogOverlay::Button& button = overlay.buttons()[i];
            EXPECT_EQ(button.label, c.labels[i]);
            EXPECT_EQ(button.text, c.texts[i]);
            // Compares addresses: hit() returns a pointer to the entry in buttons(), not a copy.
            EXPECT_EQ(overlay.hit(button.box.center()), &button);
            EXPECT_GT(button.box.minX(), 0);
            EXPECT_LT(button.box.maxX(), 540);
        }
    }
    overlay.show({3, 0, "Reset?"}, 540, 960);
    EXPECT_EQ(overlay.hit({2, 2}), nullptr) << "outside the panel";
    EXPECT_EQ(overlay.buttons()[0].result, 1);
    overlay.hide();
    // The button list is still filled after hide(), which lets the test aim at a real box and show
    // that hiding alone stops the hit.
    EXPECT_EQ(overlay.hit(overlay.buttons()[0].box.center()), nullptr) << "hidden: nothing to hit";
}

TEST(DialogOverlay, PaintsAPanelWithTextOverTheFrame) {
    DialogOverlay overlay(kFont);
    overlay.show({3, 0, "Reset|Start the room again?"}, 540, 960);
    eng::Image frame(540, 960);
    frame.fill({200, 0, 0, 255});
    eng::Image before = frame;
    overlay.paint(frame);
    // Outside the panel the frame is shaded, not replaced.
    eng::Color4B corner = frame.pixel(1, 1);
    // The frame's red was 200, so a value from 61 to 199 means darkened but still visible.
    EXPECT_LT(corner.r, 200);
    EXPECT_GT(corner.r, 60);
    // The panel, the buttons and dark text inside.
    EXPECT_GT(countPixels(frame, {245, 245, 248, 255}), 540 * 50);
    eng::Vec2 yes = overlay.buttons()[0].box.center();
    EXPECT_NE(frame.pixel(int(yes.x), int(yes.y)), before.pixel(int(yes.x), int(yes.y)));
    // Counts pixels of the pure text colour in the whole frame; more than 20 is enough to show
    // that letters were drawn.
    EXPECT_GT(countPixels(frame, {30, 30, 40, 255}), 20) << "the text is drawn";

    // Without a font the panel still works.
    DialogOverlay bare("/nonexistent/font.ttf");
    bare.show({7, -1, "Note|Saved"}, 540, 960);
    eng::Image plain(540, 960);
    bare.paint(plain);
    EXPECT_EQ(bare.buttons().size(), 1u);
}

} // namespace
