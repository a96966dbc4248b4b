// The sample pack's showcase layouts, loaded as rooms load theirs: every node
// kind found by name with its class, the nested layout's names kept in it,
// buttons, skeletons and scroll layers as the file asks, and the timeline
// features played on the real file.
#include "engine/label.h"
#include "engine/particle_system.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture_cache.h"
#include "engine/tiled_map.h"
#include "engine/timeline_frames.h"
#include "framework/kv_action_timeline.h"
#include "framework/kv_button.h"
#include "framework/kv_layer_json_1x.h"
#include "framework/kv_layer_json_2x.h"
#include "framework/kv_scroll_layer.h"
#include "framework/kv_skeleton_animation.h"
#include "framework/kv_sprite_image_view.h"
#include "layout_fixture.h"
#include "skeleton/animation.h"
#include "skeleton/animation_state.h"
#include "skeleton/skeleton.h"
#include "skeleton/skin.h"
#include "support/log_capture.h"

#include <functional>

namespace frameworktest {

// Loads the current-format showcase layout before each test, so the bodies start from a built node
// tree. The tests look nodes up by name and, for the timeline cases, play a named range and step
// frames. Values expected here mirror the sample file, so a change to the file has to be matched
// here.
class ShowcaseLayoutTest : public LayoutTest {
  protected:
    void SetUp() override {
        LayoutTest::SetUp();
        // The base fixture is set up first, since load() comes from it. A fatal failure in SetUp
        // makes GoogleTest skip the test body, which is why the tests can use layout without
        // checking it again.
        layout = load("showcase/showcase.json");
        ASSERT_TRUE(layout);
    }
    // Plain pointer that the fixture does not delete; it is assigned afresh for each test, because
    // GoogleTest builds a new fixture object per test.
    KVLayerJson* layout = nullptr;
};

// The typed getters act as filters: a name gives a node through a getter that fits its class and
// null through one that does not. The table covers the first half, the lines after it the second.
TEST_F(ShowcaseLayoutTest, EveryNodeKindIsFoundByNameWithItsClass) {
    using Check = std::function<bool(KVLayerJson*, const std::string&)>;
    // Wraps a member getter in a std::function. The getters return different pointer types, so
    // reducing each to "found or not" lets them share one table column.
    auto is = [](auto getter) -> Check {
        return
            [getter](KVLayerJson* l, const std::string& n) { return (l->*getter)(n) != nullptr; };
    };
    struct Case {
        const char* name;
        Check check;
    };
    const Case cases[] = {
        {"background", is(&KVLayerJson::getSubLayer)},
        {"gradientLayer", is(&KVLayerJson::getSubLayer)},
        {"spriteRow", is(&KVLayerJson::getSubLayer)},
        {"star", is(&KVLayerJson::getSubSprite)},
        {"heart", is(&KVLayerJson::getSubSprite)}, // "HNSpriteObjectData"
        {"btnPlay", is(&KVLayerJson::getSubButton)},
        {"btnNine", is(&KVLayerJson::getSubButton)},
        {"title", is(&KVLayerJson::getSubLabel)},
        {"score", is(&KVLayerJson::getSubLabel)},
        {"hero", is(&KVLayerJson::getSubSkeleton)},
        {"photo", is(&KVLayerJson::getSubImageView)},
        {"sparkle", is(&KVLayerJson::getSubParticle)},
        {"glow", is(&KVLayerJson::getSubParticle)},
        {"badge", is(&KVLayerJson::getSubLayerJson)},
        {"map", is(&KVLayerJson::getSubTMXTiledMap)},
        {"scrollH", is(&KVLayerJson::getSubScrollLayer)},
        {"listV", is(&KVLayerJson::getSubScrollLayer)},
        {"pages", is(&KVLayerJson::getSubScrollLayer)},
    };
    // EXPECT rather than ASSERT, so one missing kind does not hide the rows after it; the streamed
    // name tells which row failed.
    for (const Case& c : cases)
        EXPECT_TRUE(c.check(layout, c.name)) << c.name;
    // A name that exists but belongs to another class gives null, not a wrongly cast pointer. The
    // reverse holds along the class hierarchy: btnPlay is found as a button, a sprite and an image
    // view.
    EXPECT_EQ(layout->getSubButton("star"), nullptr);
    EXPECT_TRUE(layout->getSubSprite("btnPlay")) << "a button is a sprite too";
    EXPECT_TRUE(layout->getSubImageView("btnPlay"));
    EXPECT_EQ(layout->getSubLabel("score")->kind(), eng::Label::Kind::BitmapFont);
    // getSubNode() is the untyped lookup, so null here means the name is not registered under any
    // class, not just that the class differs.
    for (const char* gone :
         {"editorGuide", "editorGuideChild", "heroGuide", "checkBox", "checkBoxLabel", "showcase"})
        EXPECT_EQ(layout->getSubNode(gone), nullptr) << gone;
    EXPECT_EQ(layout->getSubNode("twin")->scale(), 1.0f) << "the first of two, read first";
}

// Each layout keeps its own name table. The badge's children are found through the badge, and the
// same names asked of the outer layout give null, so code that needs them has to fetch the nested
// layout first.
TEST_F(ShowcaseLayoutTest, TheNestedLayoutsNamesLiveInIt) {
    KVLayerJson* badge = layout->getSubLayerJson("badge");
    ASSERT_TRUE(badge);
    EXPECT_TRUE(badge->getSubSprite("badgeIcon"));
    EXPECT_TRUE(badge->getSubLabel("badgeText"));
    EXPECT_EQ(layout->getSubNode("badgeIcon"), nullptr);
    EXPECT_EQ(layout->getSubNode("badgeText"), nullptr);
    EXPECT_TRUE(badge->getActionTimeline());
    EXPECT_EQ(badge->parent(), layout);
}

// Spot checks of single values read from the file. Fractions such as 180.45 have no exact float
// form, so they are compared with EXPECT_FLOAT_EQ, which allows a few units in the last place.
TEST_F(ShowcaseLayoutTest, ValuesOfTheFile) {
    KVSprite* heart = layout->getSubSprite("heart");
    EXPECT_FLOAT_EQ(heart->positionX(), 180.45f);
    EXPECT_FLOAT_EQ(heart->positionY(), 1180.23f);
    EXPECT_FLOAT_EQ(heart->scaleX(), 1.23f);
    EXPECT_FLOAT_EQ(heart->scaleY(), 0.76f);
    KVSprite* star = layout->getSubSprite("star");
    // A plain rotation shows up as equal skews on both axes; the node "skewed" below checks a skew
    // angle read on its own.
    EXPECT_EQ(star->rotationSkewX(), star->rotationSkewY());
    EXPECT_EQ(star->blendFunc(), (eng::BlendFunc{770, 1}));
    KVSprite* skewed = layout->getSubSprite("skewed");
    EXPECT_FLOAT_EQ(skewed->rotationSkewY(), 10.3f);
    KVSprite* gift = layout->getSubSprite("gift");
    EXPECT_EQ(gift->tag(), 77);
    EXPECT_EQ(gift->getUserString(), "gift:001");
    EXPECT_TRUE(gift->isClickAble());
    eng::Node* holder = layout->getSubNode("layoutHolder");
    EXPECT_EQ(layout->getSubNode("layoutHolderChild")->parent(), holder);
    // typeid compares the exact dynamic type, so a holder built as some subclass of Node would
    // fail here, where a null check or a dynamic_cast would let it through.
    EXPECT_EQ(typeid(*layout->getSubNode("heroHolder")), typeid(eng::Node));
    EXPECT_FALSE(layout->getSubLayer("ninePanel")->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layout->getSubParticle("glow")->blendFunc(), eng::BlendFunc::premultipliedAlpha());
}

TEST_F(ShowcaseLayoutTest, ButtonsTakeTheirPicturesTitlesAndStates) {
    KVButton* play = layout->getSubButton("btnPlay");
    EXPECT_EQ(play->getNormalFileName(), "showcase/btn_normal.png");
    EXPECT_EQ(play->getSelectedFileName(), "showcase/btn_pressed.png");
    EXPECT_FALSE(play->getClickEffect()) << "a pressed picture of its own turns the tint off";
    // Fatal check, because the next lines dereference the title; a button without one would
    // otherwise crash the test program instead of failing one test.
    ASSERT_TRUE(play->getTitleControl());
    EXPECT_EQ(play->getTitleControl()->string(), "Play");
    EXPECT_EQ(play->getTitleControl()->ttfConfig().fontFilePath, "fonts/DejaVuSans-Bold.ttf");
    EXPECT_EQ(play->getTitleControl()->ttfConfig().fontSize, 28.0f);

    KVButton* same = layout->getSubButton("btnSame");
    EXPECT_TRUE(same->getClickEffect()) << "the same pressed file keeps tint and fade";
    EXPECT_TRUE(same->getEffectColorEnabled());
    EXPECT_EQ(same->getTitleControl()->textColor(), (eng::Color4B{60, 30, 80, 255}));
    EXPECT_EQ(same->getTitleControl()->renderingFontSize(), 24.0f);

    // btnPlay is checked beside it as the counterpart, so a loader that disabled every button
    // would not pass.
    KVButton* off = layout->getSubButton("btnDisabled");
    EXPECT_FALSE(off->isEnabled());
    EXPECT_EQ(off->getDisabledFileName(), "showcase/btn_disabled.png");
    EXPECT_TRUE(layout->getSubButton("btnPlay")->isEnabled());

    KVButton* nine = layout->getSubButton("btnNine");
    EXPECT_TRUE(nine->isScale9Enabled());
    EXPECT_EQ(nine->getCapInsets(), (eng::Rect{36, 20, 128, 32}));
    EXPECT_EQ(nine->contentSize(), (eng::Size{300, 80})) << "the layout's size, not the picture's";

    KVSpriteImageView* photo = layout->getSubImageView("photo");
    EXPECT_EQ(photo->contentSize(), (eng::Size{200, 150}));
    EXPECT_TRUE(photo->isScale9Enabled());
    EXPECT_EQ(photo->getCapInsets(), (eng::Rect{10, 10, 140, 100}));
}

TEST_F(ShowcaseLayoutTest, SkeletonsWearTheirSkinsAndPlayWhatTheFileSays) {
    KVSkeletonAnimation* hero = layout->getSubSkeleton("hero");
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->getSkeletonDataFile(), "showcase/skeleton.json");
    EXPECT_EQ(hero->getAtlasFile(), "showcase/skeleton.atlas");
    // The shared data is what the comparison at the end of this test relies on: two skeletons on
    // the same file hold the same pointer, while each keeps its own skin and current animation.
    EXPECT_TRUE(hero->getSharedData()) << "on the cached data";
    ASSERT_TRUE(hero->skeleton());
    ASSERT_TRUE(hero->skeleton()->skin());
    EXPECT_EQ(hero->skeleton()->skin()->name(), "red");
    ASSERT_TRUE(hero->getCurrent(0));
    EXPECT_EQ(hero->getCurrent(0)->animation().name(), "idle");
    EXPECT_TRUE(hero->getCurrent(0)->loop());

    KVSkeletonAnimation* walk = layout->getSubSkeleton("heroWalk");
    EXPECT_EQ(walk->skeleton()->skin()->name(), "blue");
    // Track 0 is empty when nothing plays, so the entry is asserted before its loop flag is read;
    // heroStill below is the case where null is the right answer.
    ASSERT_TRUE(walk->getCurrent(0));
    EXPECT_FALSE(walk->getCurrent(0)->loop());
    EXPECT_EQ(layout->getSubSkeleton("heroStill")->getCurrent(0), nullptr) << "AutoPlay false";
    EXPECT_EQ(hero->getSharedData(), walk->getSharedData()) << "one cached data for both";
}

TEST_F(ShowcaseLayoutTest, ScrollListAndPageViewsAreMadeOfTheirChildren) {
    // One row per view: its name, the three mode flags, the expected scroll rectangle as x, y,
    // width, height, and the number of items.
    struct Case {
        const char* name;
        bool horizontal, pages, clipped;
        eng::Rect view;
        size_t items;
    };
    const Case cases[] = {
        {"scrollH", true, false, true, {20, 430, 300, 120}, 6}, // no direction: horizontal
        {"scrollV", false, false, true, {340, 280, 120, 260}, 5},
        {"listV", false, false, false, {20, 180, 120, 200}, 4},
        {"listH", true, false, false, {160, 180, 300, 110}, 4},
        {"pages", true, true, true, {550, 300, 200, 120}, 3},
    };
    for (const Case& c : cases) {
        // Adds the row's name to each failure in this pass. The ASSERT after it ends the whole
        // test, so a missing list leaves the later rows unchecked.
        SCOPED_TRACE(c.name);
        KVScrollLayer* list = layout->getSubScrollLayer(c.name);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->isHScrollbox(), c.horizontal);
        EXPECT_EQ(list->isPageMode(), c.pages);
        EXPECT_EQ(list->isClipAreaEnabled(), c.clipped);
        EXPECT_TRUE(list->isFromSubNodes());
        EXPECT_EQ(list->getScrollRect(), c.view);
        size_t items = 0;
        // Adds 1 for a child with both a non-negative tag and a name, else 0. Children lacking
        // either are left out of the item count.
        for (const auto& child : list->children())
            items += child->tag() >= 0 && !child->name().empty();
        EXPECT_EQ(items, c.items);
    }
    // The vertical list listed from above its top edge starts at the top edge.
    KVSprite* first = layout->getSubSprite("listItem1");
    // listV's view is 200 high, so its top edge is at y 200. Position plus full height gives the
    // item's top, which treats positionY as the item's lower edge.
    EXPECT_EQ(first->positionY() + first->contentSize().height, 200.0f);
    // The saved position has to follow the shift to the top edge; a stale one would still hold the
    // place from before the move.
    EXPECT_EQ(first->getSavedPosition().y, first->positionY());
    // Item 4 lies 396 below the top edge (200 to -196), far outside the 200-high view, so items
    // further down have negative positions.
    EXPECT_EQ(layout->getSubSprite("listItem4")->positionY(), -196.0f);
    // The list with a background keeps it behind the view.
    KVScrollLayer* scrollV = layout->getSubScrollLayer("scrollV");
    ASSERT_TRUE(scrollV->hasProtectedNode());
    EXPECT_TRUE(scrollV->getProtectedNode()->childByTag(KVLayerJson::kBackgroundTag));
}

// --- the file's timeline -------------------------------------------------------------------

TEST_F(ShowcaseLayoutTest, RangesEventsAndTheLastFrameOnTheRealFile) {
    // The 0.5 s of aniShow match the 30 frames stepped below, which is 60 timeline frames a
    // second; aniIdle's 1.0 s is 60 frames by the same measure.
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("aniShow"), 0.5f);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("aniIdle"), 1.0f);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration(""), 2.0f);
    EXPECT_FALSE(layout->getSubSprite("hiddenSprite")->isVisible()) << "frame 0 shows at load";

    std::vector<std::string> events;
    int ends = 0;
    // The last argument receives the timeline copy that is played, which is where the event
    // callback is attached. Both callbacks capture locals of this test by reference, so no frame
    // may be stepped after the body ends.
    KVActionTimeline* show =
        layout->playAnimation("aniShow", true, false, nullptr, [&events](KVActionTimeline* copy) {
            copy->setFrameEventCallback(
                [&events](eng::EventFrame* frame) { events.push_back(frame->event()); });
        });
    ASSERT_TRUE(show);
    show->setLastFrameCallback([&ends] { ++ends; });
    eng::Label* title = layout->getSubLabel("title");
    // Checked before any frame is stepped: starting the range already puts the title at its first
    // keyframe. Over the 30 frames it then moves 120 down, from 1420 to 1300.
    EXPECT_EQ(title->positionY(), 1420.0f);
    frames(30);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(title->positionY(), 1300.0f);
    EXPECT_EQ(events, std::vector<std::string>{"showDone"});
    EXPECT_TRUE(layout->getSubSprite("hiddenSprite")->isVisible());
    // Runs as many frames again as the range is long. The range does not loop, so the last-frame
    // count stays at 1.
    frames(30);
    EXPECT_EQ(ends, 1);
}

TEST_F(ShowcaseLayoutTest, PictureKeyframesShowFilesAndFramesOfASheet) {
    KVSprite* star = layout->getSubSprite("star");
    ASSERT_TRUE(layout->playAnimation("aniIdle", true, false));
    // Textures are compared by pointer, which works because addImage() gives the same object for
    // the same path.
    EXPECT_EQ(star->texture(), eng::TextureCache::instance().addImage("showcase/frame_a.png"));
    frames(30);
    EXPECT_EQ(star->texture(), eng::TextureCache::instance().addImage("showcase/frame_b.png"));
    frames(15);
    eng::SpriteFrame* moon = eng::SpriteFrameCache::instance().spriteFrameByName("sheet_moon.png");
    ASSERT_TRUE(moon) << "the sheet was read with the layout";
    EXPECT_EQ(star->texture(), moon->texture());
    // Pictures of one sheet share a texture, so the texture alone would not tell the moon from its
    // neighbours; the rectangle does.
    EXPECT_EQ(star->textureRect(), moon->rect());
}

TEST_F(ShowcaseLayoutTest, TrimmingAndTheSharedActionTagOnTheRealFile) {
    eng::Label* caption = layout->getSubLabel("caption");
    KVSprite* outerTwin = layout->getSubSprite("outerTwin");
    KVSprite* badgeIcon = layout->getSubLayerJson("badge")->getSubSprite("badgeIcon");
    ASSERT_TRUE(layout->playAnimationOnly("aniIdle", true, false));
    // 60 frames cover the whole of aniIdle, so a track wrongly kept from another range would have
    // had time to move the caption.
    frames(60);
    EXPECT_EQ(caption->positionX(), 740.0f) << "animated only in aniClose: left alone";
    EXPECT_EQ(outerTwin->positionX(), 620.0f);
    EXPECT_EQ(badgeIcon->position(), eng::Vec2(0, 0))
        << "the outer timeline of tag 9001 does not reach into the nested layout";
}

TEST_F(ShowcaseLayoutTest, TheInnerActionsStartTheBadgesRanges) {
    KVLayerJson* badge = layout->getSubLayerJson("badge");
    ASSERT_TRUE(layout->playAnimation("animation", true, false));
    // Looks the action up by tag on each call instead of keeping a pointer, since starting another
    // range may replace the action. The static_cast is unchecked and relies on the tag being used
    // for timelines; a null stays null.
    auto running = [badge] {
        return static_cast<KVActionTimeline*>(badge->actionByTag(eng::kRunningTimelineTag));
    };
    // No frame has been stepped yet, so the outer timeline's inner action at frame 0 must start
    // the badge's range as part of playAnimation().
    ASSERT_TRUE(running());
    EXPECT_EQ(running()->startFrame(), 0);
    EXPECT_EQ(running()->endFrame(), 30) << "\"spin\"";
    EXPECT_TRUE(running()->isLoop());
    // The outer timeline advances to frame 50, then with the next 50 to frame 100. Each inner
    // action replaces the badge's range: a looping 0 to 30, then a single run from 30, then a stop
    // on frame 5.
    frames(50);
    EXPECT_EQ(running()->startFrame(), 30) << "\"pulse\" from frame 50";
    EXPECT_FALSE(running()->isLoop());
    frames(50);
    EXPECT_FALSE(running()->isPlaying()) << "frame 100: a single frame, paused";
    EXPECT_EQ(running()->currentFrame(), 5);
}

// --- the legacy showcase ----------------------------------------------------------------------

TEST_F(LayoutTest, TheLegacyShowcaseBuildsEveryKindItHas) {
    KVLayerJson* legacy = load("showcase/legacy.json");
    ASSERT_TRUE(legacy);
    EXPECT_TRUE(legacy->getSubLayer("legacyPanel"));
    EXPECT_TRUE(legacy->getSubSprite("legacyChild"));
    EXPECT_TRUE(legacy->getSubButton("legacyButton"));
    EXPECT_TRUE(legacy->getSubLabel("legacyLabel"));
    EXPECT_EQ(legacy->getSubLabel("legacyScore")->kind(), eng::Label::Kind::BitmapFont);
    EXPECT_TRUE(legacy->getSubSkeleton("legacyHero"));
    EXPECT_TRUE(legacy->getSubSkeleton("legacyHeroStill"));
    EXPECT_EQ(legacy->getSubNode("legacyRoot"), nullptr) << "the root is not registered";
    EXPECT_EQ(legacy->getSubNode("legacyChild")->position(), eng::Vec2(110, 70));
    KVScrollLayer* scroll = legacy->getSubScrollLayer("legacyScroll");
    KVScrollLayer* list = legacy->getSubScrollLayer("legacyList");
    KVScrollLayer* pages = legacy->getSubScrollLayer("legacyPages");
    ASSERT_TRUE(scroll && list && pages);
    EXPECT_TRUE(scroll->isHScrollbox());
    EXPECT_TRUE(scroll->isClipAreaEnabled()) << "editorClipAble: the area from the children";
    EXPECT_EQ(scroll->getClipArea().size, (eng::Size{300, 120}));
    EXPECT_FALSE(list->isHScrollbox());
    EXPECT_TRUE(pages->isPageMode());
    KVSprite* top = legacy->getSubSprite("legacyListItem1");
    // Here the position is the item's centre, so half the height is added to reach the top edge at
    // 200; listItem1 in the current format needed the full height.
    EXPECT_EQ(top->positionY() + top->contentSize().height * 0.5f, 200.0f)
        << "the list's first item moved down to its top edge";
    EXPECT_EQ(top->getSavedPosition(), top->position());
    // Proves the legacy loader class was chosen for this file, which makes the static_cast on the
    // next line valid.
    ASSERT_TRUE(dynamic_cast<KVLayerJson1x*>(legacy));
    EXPECT_EQ(static_cast<KVLayerJson1x*>(legacy)->getAnimationCount(), 2u);
}

} // namespace frameworktest
