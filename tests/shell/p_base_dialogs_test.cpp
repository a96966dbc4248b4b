// The scene base's small dialogs in the stand-in room: tips with one and two
// buttons and with a picture, not enough stars, and the information dialog
// with its links.
#include "data/common_template.h"
#include "data/message_template.h"
#include "engine/action_timeline.h"
#include "engine/label.h"
#include "engine/progress_timer.h"
#include "framework/kv_sprite.h"
#include "scene_base_fixture.h"
#include "shell/room_rules.h"

#include <set>

namespace {

using scenebasetest::SceneBaseTest;
using scenebasetest::StandInRoom;
using SceneDialogs = SceneBaseTest;

// The text a dialog label shows: in the owner font, kept as its user object.
std::string shownText(eng::Label* label) {
    // A null label, one without an owner label as its user object, a hidden owner, or a label that
    // is still visible itself all give "(not shown)". A comparison with a message therefore fails
    // unless the owner label has really taken the label's place.
    auto* owner = label ? dynamic_cast<eng::Label*>(label->userObject()) : nullptr;
    return owner && owner->isVisible() && !label->isVisible() ? owner->string() : "(not shown)";
}

TEST_F(SceneDialogs, TipsWithOneButtonShowTheMessageAndCloseOnOkOrBack) {
    StandInRoom* room = open(kGameSpa);
    // The RefPtr keeps the dialog alive, so isShowing() can still be asked after it has closed.
    eng::RefPtr<HNModalDialog> tips = room->showTips002("tips:love");
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->parent(), room);
    EXPECT_EQ(tips->localZOrder(), 1001);
    EXPECT_EQ(heardCount("Common:popup"), 1u);
    KVLayerJson* layout = layoutOf(tips);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(shownText(layout->getSubLabel("Text")), MessageTemplate::text("tips:love"));
    // Guards the comparison above: with an empty message both sides could be empty and still
    // match.
    EXPECT_FALSE(MessageTemplate::text("tips:love").empty());
    eng::Node* ok = layout->getSubNode("ok");
    EXPECT_EQ(ok->tag(), HNToolbar::kTagBack);
    // The key is pressed only after 0.6 s, the same wait after which the picture test below finds
    // isShown() true.
    seconds(0.6);
    // Back presses "ok".
    back();
    EXPECT_EQ(heardCount("Common:close"), 1u);
    seconds(1);
    EXPECT_FALSE(tips->isShowing());
    // Closing a tip must not lead to another room.
    EXPECT_EQ(arrived(), 0);

    eng::RefPtr<HNModalDialog> again = room->showCharmsNotEnough();
    EXPECT_EQ(shownText(layoutOf(again)->getSubLabel("Text")),
              MessageTemplate::text("tips:boyfriend"));
    seconds(0.6);
    tap(layoutOf(again)->getSubNode("ok"));
    seconds(1);
    EXPECT_FALSE(again->isShowing());
}

TEST_F(SceneDialogs, TipsWithTwoButtonsGoWithoutClosingAndCloseOnNo) {
    StandInRoom* room = open(kGameSpa);
    int went = 0;
    // The function captures went by reference, so it must not run after the test body has ended.
    // It adds instead of setting a flag, so a tap handled twice would show as 2.
    eng::RefPtr<HNModalDialog> tips = room->showTips001("tips:craft", [&went] { ++went; });
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->localZOrder(), 1000);
    KVLayerJson* layout = layoutOf(tips);
    EXPECT_EQ(shownText(layout->getSubLabel("Text")), MessageTemplate::text("tips:craft"));
    EXPECT_EQ(layout->getSubNode("no")->tag(), HNToolbar::kTagBack);
    // "no" carries the back tag and "go" must not. The steps below show the difference: the dialog
    // is still showing a second after "go" is tapped, and gone a second after "no".
    EXPECT_NE(layout->getSubNode("go")->tag(), HNToolbar::kTagBack);
    seconds(0.6);
    tap(layout->getSubNode("go"));
    EXPECT_EQ(went, 1);
    EXPECT_EQ(heardCount("Common:button02"), 1u);
    seconds(1);
    EXPECT_TRUE(tips->isShowing());
    tap(layout->getSubNode("no"));
    seconds(1);
    EXPECT_FALSE(tips->isShowing());
    // Still 1: closing by "no" does not call the function.
    EXPECT_EQ(went, 1);
}

TEST_F(SceneDialogs, TipsWithAPicturePlayTheirAnimationOnceShown) {
    StandInRoom* room = open(kGameSpa);
    eng::RefPtr<HNModalDialog> tips =
        room->showTips003("tips:new_cloth", "game/common_ui/gift.png", {});
    ASSERT_NE(tips, nullptr);
    KVLayerJson* layout = layoutOf(tips);
    EXPECT_EQ(layout->getSubSprite("image")->getSpriteFileName(), "game/common_ui/gift.png");
    // The timeline must not run while the dialog is still coming in. The count goes from 0 here to
    // 1 once isShown() is true.
    EXPECT_EQ(layout->numberOfRunningActionsByTag(eng::kRunningTimelineTag), 0u);
    seconds(0.6);
    ASSERT_TRUE(tips->isShown());
    EXPECT_EQ(layout->numberOfRunningActionsByTag(eng::kRunningTimelineTag), 1u);
    // "go" without a function only plays its sound.
    tap(layout->getSubNode("go"));
    EXPECT_TRUE(tips->isShowing());
}

TEST_F(SceneDialogs, NotEnoughStarsSuggestsARoomButNeverTheWardrobeFromTheWardrobe) {
    MUtils::refreshStars(30);
    // A set drops repeats, so comparing it with the expected one shows two things at once: each of
    // the five texts turned up, and nothing else did, not even "(not shown)".
    std::set<std::string> seen;
    const std::set<std::string> expected = {
        MessageTemplate::text("tips:game002"), MessageTemplate::text("tips:game003"),
        MessageTemplate::text("tips:game004"), MessageTemplate::text("tips:game005"),
        MessageTemplate::text("tips:game010")};
    StandInRoom* room = open(kGameDressUp);
    // One dialog shows one suggestion, so many are opened to see them all. If the draw is random
    // and even, one given text stays away in 40 draws with a chance of 0.8 to the power of 40,
    // about 0.00013.
    for (int i = 0; i < 40; ++i) {
        eng::RefPtr<HNModalDialog> dialog = room->showStarsNotEnough();
        ASSERT_NE(dialog, nullptr);
        seen.insert(shownText(layoutOf(dialog)->getSubLabel("tipsText")));
        // Taken out of the tree directly instead of closed, so the forty dialogs do not pile up
        // and no time has to pass between them.
        dialog->removeFromParent();
    }
    EXPECT_EQ(seen, expected);

    eng::RefPtr<HNModalDialog> dialog = room->showStarsNotEnough();
    KVLayerJson* layout = layoutOf(dialog);
    auto* bar = layout->getSubNodeAs<eng::ProgressTimer>("progressstar003");
    ASSERT_NE(bar, nullptr);
    // The 30 stars set at the start, shown against a full bar of 100.
    EXPECT_FLOAT_EQ(bar->percentage(), 30);
    EXPECT_EQ(layout->getSubNode("close")->tag(), HNToolbar::kTagBack);
    // "ok" goes to the suggested room.
    const std::string text = shownText(layout->getSubLabel("tipsText"));
    // Finds the room from the text by trying the message key of each candidate. It stays 0 if no
    // message matches, which the assertion below catches. A later match replaces an earlier one,
    // so the five messages have to be different texts.
    int room_ = 0;
    for (int n : {2, 3, 4, 5, 10})
        if (MessageTemplate::text(RoomRules::suggestionMessageKey(GameNumber{n})) == text)
            room_ = n;
    ASSERT_NE(room_, 0);
    seconds(0.6);
    tap(layout->getSubNode("ok"));
    EXPECT_EQ(waitForArrival(), room_);
}

TEST_F(SceneDialogs, TheInformationDialogFitsItsTextsAndSendsItsLinks) {
    java->answers[KVUtils::kActionFeedbackText] = " 1.0 (test phone)";
    StandInRoom* room = open(kGameMap);
    room->showInfoDialog();
    // This dialog is looked up under the room's parent, not under the room as the reward and the
    // tips are.
    eng::RefPtr<HNModalDialog> info = dialogOfFile(room->parent(), PBase::kInfoFile);
    ASSERT_NE(info, nullptr);
    KVLayerJson* layout = layoutOf(info);
    // The size of this layer is the limit for each of the three link texts.
    const eng::Size box = layout->getSubLayer("text_limited")->contentSize();
    for (const char* name : {"contact_us", "like_us", "rate_us"}) {
        auto* text = layout->getSubNode(name)->childByName<eng::Label>("text");
        ASSERT_NE(text, nullptr) << name;
        auto* owner = dynamic_cast<eng::Label*>(text->userObject());
        ASSERT_NE(owner, nullptr) << name;
        EXPECT_EQ(owner->string(), MessageTemplate::text(std::string("info:") + name));
        // The content size is unscaled, so it is multiplied by the scale to get the size on
        // screen. The small allowance takes up float rounding when a text fills the box exactly.
        EXPECT_LE(owner->contentSize().width * owner->scaleX(), box.width + 1e-3) << name;
        EXPECT_LE(owner->contentSize().height * owner->scaleY(), box.height + 1e-3) << name;
        // Proportions kept, never enlarged.
        EXPECT_FLOAT_EQ(owner->scaleX(), owner->scaleY());
        // 30/48 = 0.625 is the upper limit of the scale. A text that fits at that scale keeps it,
        // and a longer one is shrunk further.
        EXPECT_LE(owner->scaleX(), 30.0f / 48);
        // The sample texts are wider than the box in the font's own size.
        EXPECT_LT(owner->scaleX(), 30.0f / 48) << name;
    }
    seconds(0.6);
    tap(layout->getSubNode("contact_us"));
    // The Java side is replaced by a recorder, so no mail is sent. The payload must be the
    // configured address followed directly by the answer set at the top of the test, with its
    // leading space.
    const testsupport::JavaCall* mail = java->last(KVUtils::kActionSendEMail);
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->payload,
              ConfigDataTemplate<CommonTemplate>::Tem("Google:EMAIL_FEEDBACK")->value +
                  " 1.0 (test phone)");
    tap(layout->getSubNode("like_us"));
    ASSERT_NE(java->last(KVUtils::kActionOpenUrl), nullptr);
    EXPECT_EQ(java->last(KVUtils::kActionOpenUrl)->payload,
              "https://social.example.com/schoolball");
    tap(layout->getSubNode("rate_us"));
    ASSERT_NE(java->last(KVUtils::kActionRatingForced), nullptr);
    // Only searched for, not compared whole, so the payload may hold more than the store address.
    EXPECT_NE(java->last(KVUtils::kActionRatingForced)
                  ->payload.find(
                      ConfigDataTemplate<CommonTemplate>::Tem("Google:THIS_APP_STORE_URL")->value),
              std::string::npos);
    // One sound for each of the three links, counted before "close" is tapped so that its sound
    // cannot matter.
    EXPECT_EQ(heardCount("Common:button"), 3u);
    tap(layout->getSubNode("close"));
    seconds(1);
    EXPECT_FALSE(info->isShowing());
}

} // namespace
