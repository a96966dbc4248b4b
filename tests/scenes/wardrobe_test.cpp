// The wardrobe: the bars and trays under the finger, what each choice puts on the heroine and
// keeps in her record, the tailored garments' badges, the reset, and the task run's way to the
// stage with and without the stars it costs.
#include "wardrobe_fixture.h"

#include <algorithm>

namespace wardrobetest {
namespace {

constexpr float kGlideSeconds = 1.5f; // a tray's first showing: 0.2 s + 0.2 s + 1 s, and a bit

using Look = std::map<std::string, std::string>;

// Builds the path that look() reports for a garment's picture. The number is padded to two digits:
// slot tiaraQ with 5 gives game/model_clothes/tiaraQ/cloth05_tiaraQ.png.
std::string cloth(const std::string& slot, int number) {
    char nn[8];
    std::snprintf(nn, sizeof nn, "%02d", number);
    return "game/model_clothes/" + slot + "/cloth" + nn + "_" + slot + ".png";
}

// One long visit in which each part starts from what the one before it left: the trays already
// shown once, the bars' places and the stars earned so far. Moving a part changes the numbers
// expected after it.
TEST_F(WardrobeTest, TheDoorsSwapTheBarsAndEachTabShowsItsTrayAlone) {
    P006* room = open();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->name(), "P006DressUp");
    eng::Node* bar01 = node(room, "bar01");
    eng::Node* bar02 = node(room, "bar02");
    // Kept from before the first tap, because the two bars trade these places and later trade them
    // back.
    const eng::Vec2 mainPlace = bar01->position(), itemPlace = bar02->position();
    EXPECT_GT(itemPlace.x, 768); // waiting beyond the right edge

    tap(node(room, "dressup"));
    // A tap takes seven frames, about 0.12 s, so the slide is still under way at this point.
    EXPECT_FALSE(KVBase::convertToKVBase(bar01)->isEnabled()); // shut while it slides
    seconds(0.3);
    EXPECT_EQ(bar01->position(), itemPlace);
    EXPECT_EQ(bar02->position(), mainPlace);
    EXPECT_TRUE(KVBase::convertToKVBase(bar01)->isEnabled());
    EXPECT_TRUE(node(room, "page01")->isVisible());
    EXPECT_FALSE(node(room, "page02")->isVisible());
    EXPECT_EQ(room->getCurrentKind(), "hair");
    EXPECT_TRUE(room->getSceneLayout()->getSubSprite("hair")->isSelected());
    // Checks the hidden trays as well as the shown one, so two trays lying over each other would
    // be caught.
    for (const std::string& kind : MUtils::getGarmentKinds())
        EXPECT_EQ(room->getScroll(kind)->isVisible(), kind == "hair") << kind;

    // The first showing runs from the last page to the first, the tray shut meanwhile.
    KVScrollLayer* hair = room->getScroll("hair");
    EXPECT_FALSE(hair->isEnabled());
    // Together with the shut tray this shows that the glide has really begun; otherwise the check
    // after the wait could pass with no glide at all.
    EXPECT_NE(hair->position(), hair->getFirstPagePosition());
    seconds(kGlideSeconds);
    EXPECT_TRUE(hair->isEnabled());
    EXPECT_EQ(hair->position(), hair->getFirstPagePosition());

    // A hair style: the skin, the record, the glow, a star (room factor 5), the sparkle.
    heard->clear();
    // The finish button stays away until something has been chosen; the tap on the hair style
    // below brings it.
    EXPECT_FALSE(room->getFinishButton()->isVisible());
    tap(item(room, "hair", "002"));
    EXPECT_EQ(look(room->getModel())["<skin>"], "hair02");
    EXPECT_EQ(MUtils::getModelInfo().hairId, "002");
    // The selected item is an index from zero, while ids count from one: 002 is item 1, and the
    // tiara 005 further down is item 4.
    EXPECT_EQ(hair->getSelectedItem(), 1);
    eng::Node* light = item(room, "hair", "002")->childByName("light");
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(light->isVisible());
    EXPECT_EQ(MUtils::s_galaStars, 5);
    EXPECT_TRUE(room->getFinishButton()->isVisible());
    EXPECT_EQ(heardCount("dressup:005"), 1u);
    // The particle node is named after its file, which is how it can be found here.
    eng::Node* sparkle = room->getSceneLayout()->childByName("particles/dressup_003.plist");
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(sparkle->position(), eng::Vec2(294, 1010));

    // Another tab: its tray alone, the old tab let go; a second showing stays on page one.
    tap(node(room, "kilt"));
    EXPECT_FALSE(room->getSceneLayout()->getSubSprite("hair")->isSelected());
    EXPECT_TRUE(room->getScroll("kilt")->isVisible());
    EXPECT_FALSE(hair->isVisible());
    // The kilt tray has its own first showing, and it is shut until that glide is over. A tap made
    // earlier would not reach the item.
    seconds(kGlideSeconds);
    tap(item(room, "kilt", "002"));
    EXPECT_EQ(MUtils::getModelInfo().kiltId, "002");
    // The starting look wears long dress 001; choosing a skirt outfit clears it from the record,
    // since only one of the two can be worn.
    EXPECT_EQ(MUtils::getModelInfo().maxiskitId, "");
    tap(node(room, "hair"));
    // Checked straight after the tap with no wait: the first showing is used up, so the tray is
    // open at once and still marks the chosen style.
    EXPECT_TRUE(hair->isEnabled());
    EXPECT_EQ(hair->position(), hair->getFirstPagePosition());
    EXPECT_EQ(hair->getSelectedItem(), 1);

    // Back, then the jewellery: the box opens and the tiara tray shows.
    tap(node(room, "back01"));
    seconds(0.3);
    EXPECT_EQ(bar01->position(), mainPlace);
    EXPECT_EQ(bar02->position(), itemPlace);
    tap(node(room, "jewelry"));
    seconds(0.4);
    EXPECT_FALSE(node(room, "page01")->isVisible());
    EXPECT_TRUE(node(room, "page02")->isVisible());
    EXPECT_EQ(room->getCurrentKind(), "tiara");
    // The lid is drawn open by skewing it, so any skew means open and zero means shut.
    EXPECT_NE(node(room, "jewelryLid")->rotationSkewX(), 0);
    seconds(kGlideSeconds);
    tap(item(room, "tiara", "005"));
    EXPECT_EQ(look(room->getModel())["tiaraQ"], cloth("tiaraQ", 5));
    EXPECT_EQ(room->getScroll("tiara")->getSelectedItem(), 4);
    // The same tiara again takes it off.
    tap(item(room, "tiara", "005"));
    EXPECT_EQ(look(room->getModel())["tiaraQ"], "");
    // The tiara fills a front and a back slot, and taking it off has to empty both.
    EXPECT_EQ(look(room->getModel())["tiaraH"], "");
    EXPECT_EQ(MUtils::getModelInfo().tiaraId, "");
    EXPECT_EQ(room->getScroll("tiara")->getSelectedItem(), -1);
    EXPECT_FALSE(item(room, "tiara", "005")->childByName("light")->isVisible());
    // The four are hair 002, kilt 002, tiara 005 put on and the same tiara taken off, at five
    // stars each. Taking an item off earns as much as putting it on.
    EXPECT_EQ(MUtils::s_galaStars, 20); // four items
    tap(node(room, "back02"));
    seconds(0.4);
    EXPECT_EQ(node(room, "jewelryLid")->rotationSkewX(), 0); // the box shut again
}

// From the starting look (long dress 001, shoes 001), one choice after another.
TEST_F(WardrobeTest, EachChoiceChangesExactlyItsSlotsAndTheLookOutlivesTheRoom) {
    struct Step {
        const char* kind;
        const char* id;
        std::vector<std::string> changed; // sorted
    };
    // Each list is the difference from the step before it, so the order of the steps matters. The
    // names stand in the order of the map that look() fills, where "<skin>" comes before the
    // letters; a list in another order would fail.
    const Step steps[] = {
        // A skirt outfit takes the long dress off ...
        {"kilt",
         "003",
         {"kiltTop", "kitArmR1", "kitArmR2", "kitArmR3", "maxiskitH1", "maxiskitQ1"}},
        // ... and a long dress the skirt outfit.
        {"maxiskit",
         "017",
         {"kiltTop", "kitArmR1", "kitArmR2", "kitArmR3", "maxiskitArmL", "maxiskitArmR1",
          "maxiskitArmR2", "maxiskitArmR3", "maxiskitH2", "maxiskitQ2"}},
        {"shoe", "003", {"shoe"}},
        {"tiara", "005", {"tiaraH", "tiaraQ"}},
        {"tiara", "009", {"tiaraH", "tiaraQ"}}, // 9 is a back part only
        {"necklace", "002", {"necklace"}},
        {"earings", "003", {"earingsL", "earingsR"}},
        {"beg", "004", {"beg"}},
        {"hair", "007", {"<skin>", "hairH", "hairQ"}},
    };
    P006* room = open();
    ASSERT_NE(room, nullptr);
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.kind) + " " + step.id);
        const Look before = look(room->getModel());
        choose(room, step.kind, step.id);
        // Compares the whole list, so a slot that changed without being named fails just as a
        // named slot that stayed the same does.
        EXPECT_EQ(changed(before, look(room->getModel())), step.changed);
        EXPECT_EQ(*MUtils::getModelItemId(MUtils::getModelInfo(), step.kind), step.id);
    }
    const MModelInfo& info = MUtils::getModelInfo();
    EXPECT_EQ(info.kiltId, "");
    // The skirt outfit chosen in the first step was pushed out by the long dress in the second,
    // and its tray must let go of it too.
    EXPECT_EQ(room->getScroll("kilt")->getSelectedItem(), -1);
    const Look dressed = look(room->getModel());
    EXPECT_EQ(dressed.at("maxiskitQ2"), cloth("maxiskitQ2", 17));
    // Tiara 005 had filled the front slot, and 009 has nothing for it. The slot must end up empty
    // instead of keeping the old front.
    EXPECT_EQ(dressed.at("tiaraQ"), "");
    EXPECT_EQ(dressed.at("tiaraH"), cloth("tiaraH", 9));

    // Out to the map the way a player leaves, and back: she is as she was.
    room->doFinishEvent();
    ASSERT_TRUE(arriveAt("P015Map"));
    // A second room with a new model, dressed only from what was kept outside the first one.
    P006* again = open();
    ASSERT_NE(again, nullptr);
    // Compares every slot and the skin at once, so nothing of the look may be lost on the way.
    EXPECT_EQ(look(again->getModel()), dressed);
}

TEST_F(WardrobeTest, ANewHairStyleKeepsTheOtherGarmentsAndTheMadeUpFace) {
    // The content of the texture doesn't matter: look() reports "<face>" when a slot's page is
    // this very object. TearDown clears it from MUtils again.
    eng::RefPtr<eng::Texture> face = eng::Texture::create(32, 32);
    MUtils::setMakeupTexture(face.get());
    P006* room = open();
    ASSERT_NE(room, nullptr);
    choose(room, "kilt", "002");
    choose(room, "necklace", "002");
    const Look before = look(room->getModel());
    // Makes sure the face is on before the hair changes, so that the same check afterwards means
    // it was kept.
    EXPECT_EQ(before.at("tou"), "<face>");

    choose(room, "hair", "003");
    const Look after = look(room->getModel());
    EXPECT_EQ(changed(before, after), (std::vector<std::string>{"<skin>", "hairH", "hairQ"}));
    EXPECT_EQ(after.at("tou"), "<face>");
    // While the made-up face is on, these slots show no picture of their own. A change of skin
    // must not bring the rig's pictures back into them.
    for (const char* slot : MUtils::kFaceSlots)
        EXPECT_EQ(after.at(slot), MUtils::kNoPicture) << slot;
}

// The garments the clothing studio tailors, and which the player has not made yet.
TEST_F(WardrobeTest, AGarmentStillToBeTailoredSaysWhereAndOnceMadeIsNewUntilWorn) {
    P006* room = open();
    ASSERT_NE(room, nullptr);
    const std::vector<std::string> design = {"kilt:004",     "kilt:010",     "kilt:013",
                                             "kilt:018",     "maxiskit:005", "maxiskit:011",
                                             "maxiskit:013", "maxiskit:018"};
    for (const std::string kind : {"kilt", "maxiskit"}) {
        for (const auto& entry : room->getScroll(kind)->getItems()) {
            eng::Node* thumb = entry->getContentNode();
            const std::string key = kind + ":" + thumb->name();
            // The check goes both ways: each listed garment must carry the badge, and each garment
            // not listed must be without it.
            const bool isDesign = std::ranges::find(design, key) != design.end();
            EXPECT_EQ(thumb->childByName("diy") != nullptr, isDesign) << key;
        }
    }

    KVSprite* thumb = item(room, "kilt", "013");
    ASSERT_NE(thumb, nullptr);
    const Look before = look(room->getModel());
    const int stars = MUtils::s_galaStars;
    // Calls the thumbnail's own click handler, which needs neither the bars opened nor the tray
    // scrolled to this item.
    thumb->getOnClick()(thumb, nullptr);
    // Half a second for the dialog to come up; tipsText() finds only one that is already showing.
    frames(30);
    EXPECT_EQ(tipsText(room), MessageTemplate::text("tips:diy"));
    // The refusal must leave everything alone: the model, the record and the stars are each
    // compared with their state before the click.
    EXPECT_EQ(look(room->getModel()), before);
    EXPECT_EQ(MUtils::getModelInfo().kiltId, "");
    EXPECT_EQ(MUtils::s_galaStars, stars);

    // Tailored in the studio: at the next refresh the design badge gives way to "new".
    MUtils::getCloth(MUtils::getDiyClothKey("kilt:013"));
    // A little over a second, so that the room's next refresh falls within the wait.
    seconds(1.1);
    EXPECT_EQ(thumb->childByName("diy"), nullptr);
    eng::Node* badge = thumb->childByName("new");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->position(),
              eng::Vec2(thumb->contentSize().width * 0.5f, thumb->contentSize().height * 0.15f));
    thumb->getOnClick()(thumb, nullptr);
    // No frame is run between the click and this check, so the click itself has to take the badge
    // away, not a later refresh.
    EXPECT_EQ(thumb->childByName("new"), nullptr);
    EXPECT_FALSE(MUtils::isNewSprite("kilt:013", true));
    EXPECT_EQ(MUtils::getModelInfo().kiltId, "013");
    EXPECT_EQ(look(room->getModel()).at("kiltTop"), cloth("kiltTop", 13));
    // Lets another refresh pass, which would put the badge back if the garment still counted as
    // new.
    seconds(1.1);
    EXPECT_EQ(thumb->childByName("new"), nullptr); // worn once, no longer new
    // Tailoring one garment leaves the badge on the others.
    EXPECT_NE(item(room, "kilt", "004")->childByName("diy"), nullptr);
}

TEST_F(WardrobeTest, ResetAsksFirstAndThenStartsTheLookOver) {
    P006* room = open();
    ASSERT_NE(room, nullptr);
    choose(room, "kilt", "002");
    choose(room, "necklace", "002");
    choose(room, "hair", "005");
    const Look dressed = look(room->getModel());

    tap(room->getResetButton());
    // The question goes to the platform side, where the recording stands in for the dialog.
    // Nothing happens in the room until answer() calls back.
    const testsupport::JavaCall* ask = java->last(KVUtils::kActionMessageYesNo);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->value, P006::kResetDialogId);
    EXPECT_NE(ask->payload.find(MessageTemplate::text("message:reset")), std::string::npos);
    answer(false);
    // No must change nothing, either on the model or in the record.
    EXPECT_EQ(look(room->getModel()), dressed);
    EXPECT_EQ(MUtils::getModelInfo().kiltId, "002");

    tap(room->getResetButton());
    answer(true);
    const MModelInfo& info = MUtils::getModelInfo();
    // A reset leads back to the starting look and not to an empty one: long dress 001 and shoes
    // 001 go on, and the other ids are cleared.
    EXPECT_EQ(info.maxiskitId, "001");
    EXPECT_EQ(info.shoeId, "001");
    for (const std::string* id : {&info.hairId, &info.kiltId, &info.tiaraId, &info.necklaceId,
                                  &info.earringsId, &info.propId})
        EXPECT_EQ(*id, "");
    const Look reset = look(room->getModel());
    // An empty hair id still has a skin, the first one.
    EXPECT_EQ(reset.at("<skin>"), "hair01");
    EXPECT_EQ(reset.at("maxiskitQ1"), cloth("maxiskitQ1", 1));
    EXPECT_EQ(reset.at("shoe"), cloth("shoe", 1));
    EXPECT_EQ(reset.at("kiltQ"), "");
    EXPECT_EQ(reset.at("necklace"), "");
    // Nothing still glows in a tray for what came off.
    for (const std::string& kind : MUtils::getGarmentKinds())
        EXPECT_EQ(room->getScroll(kind)->getSelectedItem(), -1) << kind;
}

TEST_F(WardrobeTest, WithoutItsLayoutTheWardrobeStillLetsThePlayerBackToTheMap) {
    testsupport::TempDir empty;
    // Has to come before open(), which looks for the layout while the room is being made.
    eng::FileUtils::instance().setAssetRoot(empty.str());
    testsupport::LogCapture log;
    P006* room = open();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->getModel(), nullptr);
    EXPECT_TRUE(log.contains("the wardrobe has no layout"));
    // The key has to work with no layout loaded, as the player would otherwise be stuck in an
    // empty room.
    back();
    EXPECT_TRUE(arriveAt("P015Map"));
}

TEST_F(WardrobeTest, ThePictureLeavesTheBarsOut) {
    P006* room = open();
    ASSERT_NE(room, nullptr);
    room->onSnapshotBefore();
    EXPECT_FALSE(room->getUILayer()->isVisible());
    EXPECT_FALSE(node(room, "bar01")->isVisible());
    EXPECT_FALSE(node(room, "bar02")->isVisible());
    room->onSnapshotAfter();
    EXPECT_TRUE(room->getUILayer()->isVisible());
    EXPECT_TRUE(node(room, "bar01")->isVisible());
    EXPECT_TRUE(node(room, "bar02")->isVisible());
}

TEST_F(WardrobeTest, TheTaskRunShowsItsOwnButtonsEarnsNoStarsAndKeepsThePlayerIn) {
    // Adds to the player's total, which starts at zero here. The 40 are compared again after the
    // choices to show that a task run earns nothing.
    MUtils::refreshStars(40);
    P006* room = open(kTask);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->isTaskMode());
    KVLayerJson* ui = room->getUIBar();
    ASSERT_NE(ui, nullptr);
    EXPECT_FALSE(ui->isVisible());
    // The bar is hidden, and its map button must also be disabled.
    EXPECT_FALSE(ui->getSubButton("map")->isEnabled());
    EXPECT_FALSE(room->getLoveBarLayer()->isVisible());
    KVButton* finish = room->getFinishButton();
    KVButton* tips = room->getTipsButton();
    ASSERT_NE(finish, nullptr);
    ASSERT_NE(tips, nullptr);
    // Both buttons hang on the UI layer and not on the hidden bar, so they can show while the bar
    // does not.
    EXPECT_EQ(finish->parent(), room->getUILayer());
    EXPECT_EQ(tips->parent(), room->getUILayer());
    EXPECT_FALSE(finish->isVisible());
    EXPECT_TRUE(tips->isVisible());

    choose(room, "maxiskit", "002");
    choose(room, "shoe", "002");
    EXPECT_EQ(MUtils::s_galaStars, 40);
    EXPECT_EQ(room->stars().collected(), 0);
    EXPECT_TRUE(finish->isVisible());

    tap(tips);
    frames(30);
    EXPECT_EQ(tipsText(room), MessageTemplate::text("tips:" + MUtils::getCurrentTaskName()));

    // The top bar is gone, and with it the way back to the map.
    back();
    // Long enough for a change of scene to have begun if the key had started one.
    seconds(1);
    EXPECT_EQ(sceneName(), "P006DressUp");
}

TEST_F(WardrobeTest, TheTaskRunGoesOnToTheStageFreeTheFirstTimeThenForAHundredStars) {
    struct Case {
        bool firstPassage;
        int stars;
        bool toStage;
        int starsAfter;
    };
    const Case cases[] = {
        {true, 30, true, 30},   // the first passage is free
        {false, 99, false, 99}, // one short: the suggestion of a room to earn them in
        {false, 100, true, 0},  // paid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "first " << c.firstPassage << ", " << c.stars);
        MUtils::setFirstTips(PBase::kFirstPassageTips, c.firstPassage);
        // refreshStars() takes a difference, so the total left by the pass before is subtracted:
        // from 30 to 99 it adds 69, and from 99 to 100 it adds 1.
        MUtils::refreshStars(c.stars - MUtils::s_galaStars);
        // The first pass finds no scene running; the later ones replace the scene the pass before
        // ended in.
        P006* room = open(kTask);
        ASSERT_NE(room, nullptr);
        choose(room, "maxiskit", "003");
        tap(room->getFinishButton());
        if (c.toStage) {
            EXPECT_TRUE(arriveAt("P007Stage"));
        } else {
            // Gives a wrong change of scene time to happen before the room is checked to be still
            // there.
            seconds(1);
            EXPECT_EQ(sceneName(), "P006DressUp");
            EXPECT_NE(dialogOf(room, PBase::kStarsNotEnoughFile), nullptr);
        }
        // The price is taken only on a paid passage: 100 becomes 0, while the free run keeps its
        // 30 and the refused one its 99.
        EXPECT_EQ(MUtils::s_galaStars, c.starsAfter);
        // The first pass sets the flag and the passage must use it up; the other two clear it
        // themselves and it must stay cleared.
        EXPECT_FALSE(MUtils::isFirstTips(PBase::kFirstPassageTips));
        // The chosen dress is kept whether or not the player got through to the stage.
        EXPECT_EQ(MUtils::getModelInfo().maxiskitId, "003");
    }
}

} // namespace
} // namespace wardrobetest
