// Dressing the heroine's rig of the sample pack: each operation changes exactly the slots of its
// kind, with the pictures of the item, and a look kept in the model record comes back on a new
// skeleton after a scene change.
#include "data/m_utils.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"
#include "framework/kv_skeleton_animation.h"
#include "framework/kv_skeleton_data_cache.h"
#include "progression_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Kept without an extension because createWithFile takes it so; SetUp adds ".json" to it when it
// looks for the file.
constexpr const char* kRig = "game/skeleton/girl_model/model";
// Stands in a look for the texture held by MUtils, which was made in memory and has no picture
// file to compare. Since it is no path, it cannot be mistaken for one.
constexpr const char* kTextureKey = "<the made-up face>";

// What the test expects in a slot: the picture file (or kTextureKey), written out here rather
// than built by the code under test.
std::string clothFile(const std::string& slot, int number) {
    // The width is a minimum of two digits, so 3 becomes "03" and slot "kiltTop" gives
    // game/model_clothes/kiltTop/cloth03_kiltTop.png.
    char nn[8];
    std::snprintf(nn, sizeof nn, "%02d", number);
    return "game/model_clothes/" + slot + "/cloth" + nn + "_" + slot + ".png";
}

// Used in two ways: the starting look checks every slot listed here, and the tray test demands
// that the slots filled by all items together equal this list exactly. The names must match the
// rig letter for letter, because a slot missing from a look makes at() throw.
const std::vector<std::string> kAllGarmentSlots = {"kiltQ",
                                                   "kiltH",
                                                   "kiltTop",
                                                   "kitArmR1",
                                                   "kitArmR2",
                                                   "kitArmR3",
                                                   "maxiskitArmL",
                                                   "maxiskitArmR1",
                                                   "maxiskitArmR2",
                                                   "maxiskitArmR3",
                                                   "maxiskitArmTop",
                                                   "maxiskitH1",
                                                   "maxiskitH2",
                                                   "maxiskitQ1",
                                                   "maxiskitQ2",
                                                   "maxiskitTop",
                                                   "shoe",
                                                   "tiaraQ",
                                                   "tiaraH",
                                                   "necklace",
                                                   "earingsL",
                                                   "earingsR",
                                                   "beg"};

// Gives each test a fresh heroine in node and a way to read her slots back as plain strings. The
// director, the search paths, the held face and both caches are shared by the whole process, so
// SetUp and TearDown bring them back to a known state around each test.
class DressingTest : public progressiontest::ProgressionTest {
  protected:
    void SetUp() override {
        ProgressionTest::SetUp();
        eng::Director::instance().reset();
        // Saved before the pack is added, so that TearDown can put back the list as it was. It
        // also has to come before the first assertion, because TearDown runs even when SetUp stops
        // there.
        savedPaths_ = files().searchPaths();
        // The pack goes to the front, so its files win over files of the same name in the paths
        // already set.
        files().addSearchPath(KV_ASSET_DIR, /*front=*/true);
        // Checked before the rig is read, so a missing pack is reported as such. A fatal failure
        // here also keeps the test body from running with a null node.
        ASSERT_FALSE(files().fullPathForFilename(std::string(kRig) + ".json").empty())
            << "the sample pack in " << KV_ASSET_DIR << " lacks the heroine (build `assets`)";
        node = makeHeroine();
        ASSERT_TRUE(node);
    }
    void TearDown() override {
        // The users go before the caches: first this rig, then the held face and the scenes, and
        // only then the skeleton data and textures they were built from.
        node = nullptr;
        MUtils::setMakeupTexture(nullptr);
        eng::Director::instance().reset();
        KVSkeletonDataCache::getInstance()->removeAllSkeletonData();
        eng::TextureCache::instance().removeAllTextures();
        files().setSearchPaths(savedPaths_);
        ProgressionTest::TearDown();
    }

    // Each line logged while the rig is read becomes a test failure, but the rig is returned all
    // the same. A rig that cannot be made comes back as a null reference, which the caller has to
    // check.
    static eng::RefPtr<KVSkeletonAnimation> makeHeroine() {
        testsupport::LogCapture log;
        eng::RefPtr<KVSkeletonAnimation> girl = KVSkeletonAnimation::createWithFile(kRig);
        for (const std::string& line : log.lines())
            ADD_FAILURE() << "reading the rig: " << line;
        return girl;
    }

    // Slot name -> what it shows: "" for nothing, the file of a picture put there, the face
    // texture, or "setup:<attachment>" for the rig's own attachment.
    static std::map<std::string, std::string> look(KVSkeletonAnimation& girl) {
        std::map<std::string, std::string> out;
        for (const skel::Slot& slot : girl.skeleton()->slots()) {
            const skel::Attachment* a = slot.attachment();
            std::string shown;
            // An attachment that was not replaced is known by its name alone, so every look of an
            // untouched slot reads "setup:" plus that name.
            if (a && !slot.hasReplacement()) {
                shown = "setup:" + a->name();
            } else if (a) {
                // The cast is unchecked: a replaced slot is taken to hold a region attachment. A
                // replacement of another attachment type would need its own branch here.
                const auto* region = static_cast<const skel::RegionAttachment*>(a);
                const eng::Ref* page = region->region().rendererObject.get();
                // The face is recognised by comparing pointers. The test for a null page matters
                // when no face is held, because two null pointers would otherwise count as the
                // made-up face.
                shown = page && page == MUtils::getMakeupTexture() ? kTextureKey : region->path();
            }
            out[slot.name()] = shown;
        }
        const skel::Skin* skin = girl.skeleton()->skin();
        // The skin travels in the map under a key that is no slot name, so comparing two whole
        // looks also catches a change of hair. No skin gives an empty string.
        out["<skin>"] = skin ? skin->name() : "";
        return out;
    }

    static std::string shown(KVSkeletonAnimation& girl, const std::string& slot) {
        // A slot name the rig lacks throws here, so a misspelt name fails the test instead of
        // reading as an empty slot.
        return look(girl).at(slot);
    }

    // Kept alive by this reference; the tests dress it without putting it in a scene.
    eng::RefPtr<KVSkeletonAnimation> node;

  private:
    std::vector<std::string> savedPaths_;
};

// ---- one kind at a time ----------------------------------------------------------------------

struct GarmentCase {
    // Name of the MUtils function, turned into a call by apply() and shown in the failure trace.
    const char* operation;
    std::string id;
    std::vector<std::string> kindSlots; // every slot of the kind
    std::vector<std::string> filled;    // the slots the item fills
    // The point the operation must return. It belongs to the kind, so rows with an empty or
    // unreadable id expect the same point as rows with a real item.
    eng::Vec2 sparkle;
};

// Lets a table row choose its operation by name. An unknown name records a failure and returns the
// zero point, so a mistyped row cannot pass unnoticed. Hair is absent because it swaps the skin
// and resets other slots, which this table's expectation does not allow for.
eng::Vec2 apply(KVSkeletonAnimation* girl, const GarmentCase& c) {
    const std::string op = c.operation;
    if (op == "setWaist") return MUtils::setWaist(girl, c.id);
    if (op == "setDress") return MUtils::setDress(girl, c.id);
    if (op == "setShoes") return MUtils::setShoes(girl, c.id);
    if (op == "setTiara") return MUtils::setTiara(girl, c.id);
    if (op == "setNecklace") return MUtils::setNecklace(girl, c.id);
    if (op == "setEarrings") return MUtils::setEarrings(girl, c.id);
    if (op == "setProp") return MUtils::setProp(girl, c.id);
    ADD_FAILURE() << "no operation " << op;
    return {};
}

// Compares the whole look and not just the slots of the kind, so an operation that touches a slot
// of another kind, or changes the skin, fails as well.
TEST_F(DressingTest, EachOperationChangesExactlyItsSlots) {
    const std::vector<std::string> kilt = {"kiltQ",    "kiltH",    "kiltTop",
                                           "kitArmR1", "kitArmR2", "kitArmR3"};
    const std::vector<std::string> dress = {
        "maxiskitArmL", "maxiskitArmR1", "maxiskitArmR2", "maxiskitArmR3", "maxiskitArmTop",
        "maxiskitH1",   "maxiskitH2",    "maxiskitQ1",    "maxiskitQ2",    "maxiskitTop"};
    const std::vector<std::string> tiara = {"tiaraQ", "tiaraH"};
    const std::vector<std::string> ears = {"earingsL", "earingsR"};
    // One point for each kind: all five waist rows share {313, 750}, including the one with the
    // empty id.
    const eng::Vec2 waist{313, 750}, gown{320, 600}, crown{284, 925};
    // The rows cover the different sets of slots an item can fill. Dress 13 uses the H1 and Q1
    // slots, 17 uses H2 and Q2, and 20 fills the two Top slots with Q2. An id without a number,
    // such as "abc", fills nothing but still empties the whole kind.
    const std::vector<GarmentCase> cases = {
        // A one-piece outfit: its top only, no back (7 is not among the backs).
        {"setWaist", "007", kilt, {"kiltTop"}, waist},
        {"setWaist", "003", kilt, {"kiltTop", "kitArmR1", "kitArmR2", "kitArmR3"}, waist},
        {"setWaist", "004", kilt, {"kiltQ", "kiltH"}, waist},
        {"setWaist", "001", kilt, {"kiltQ"}, waist},
        {"setWaist", "", kilt, {}, waist},
        {"setDress",
         "017",
         dress,
         {"maxiskitArmL", "maxiskitArmR1", "maxiskitArmR2", "maxiskitArmR3", "maxiskitH2",
          "maxiskitQ2"},
         gown},
        {"setDress",
         "013",
         dress,
         {"maxiskitArmL", "maxiskitArmR1", "maxiskitArmR2", "maxiskitH1", "maxiskitQ1"},
         gown},
        {"setDress", "020", dress, {"maxiskitArmTop", "maxiskitTop", "maxiskitQ2"}, gown},
        {"setDress", "001", dress, {"maxiskitH1", "maxiskitQ1"}, gown},
        {"setDress", "abc", dress, {}, gown},
        {"setTiara", "009", tiara, {"tiaraH"}, crown},
        {"setTiara", "005", tiara, {"tiaraQ", "tiaraH"}, crown},
        {"setTiara", "014", tiara, {"tiaraQ"}, crown},
        {"setShoes", "010", {"shoe"}, {"shoe"}, {307, 264}},
        {"setNecklace", "002", {"necklace"}, {"necklace"}, {313, 742}},
        {"setEarrings", "006", ears, ears, {297, 831}},
        {"setEarrings", "", ears, {}, {297, 831}},
        {"setProp", "011", {"beg"}, {"beg"}, {515, 382}},
    };
    for (const GarmentCase& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + "(\"" + c.id + "\")");
        // A fresh rig shows its own attachment in every slot, so a slot the operation leaves
        // alone, empties or fills is told apart.
        eng::RefPtr<KVSkeletonAnimation> girl = makeHeroine();
        ASSERT_TRUE(girl);
        // Read before the operation runs, so slots of the other kinds are expected to keep exactly
        // what the fresh rig showed.
        std::map<std::string, std::string> expected = look(*girl);
        // The order matters: first the whole kind is emptied, then the item's own slots are
        // filled. For setWaist("004") all six slots become "", then kiltQ and kiltH get their
        // cloth04 pictures, and kiltTop and the three arm slots stay empty.
        for (const std::string& slot : c.kindSlots)
            expected[slot] = "";
        // Gives 0 for "" and "abc". That number is never used, because those rows fill no slot.
        const int number = std::atoi(c.id.c_str());
        for (const std::string& slot : c.filled)
            expected[slot] = clothFile(slot, number);

        // Opened after the rig has been read, so it holds only what dressing itself logs.
        testsupport::LogCapture log;
        const eng::Vec2 sparkle = apply(girl.get(), c);
        EXPECT_EQ(look(*girl), expected);
        EXPECT_EQ(sparkle, c.sparkle);
        // front() is evaluated only when the expectation fails, which means there is at least one
        // line to show.
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    }
    // The example file name, spelt out.
    MUtils::setWaist(node.get(), "003");
    EXPECT_EQ(shown(*node, "kiltTop"), "game/model_clothes/kiltTop/cloth03_kiltTop.png");
    EXPECT_EQ(MUtils::getSkeletonSlotFilename("game/model_clothes/", "kiltQ", 3, false),
              "game/model_clothes/kiltQ/cloth03_kiltQ.png");
    // The last argument decides the separator: true puts two underscores between number and slot,
    // false one. The folder is used as given, so it must bring its own trailing slash.
    EXPECT_EQ(MUtils::getSkeletonSlotFilename("x/", "beg", 12, true), "x/beg/cloth12__beg.png");
}

TEST_F(DressingTest, PuttingAKindOnAgainReplacesTheWholeItem) {
    // Skirt outfit 4 (front and back), then 7 (top only): the back of 4 must not stay.
    MUtils::setWaist(node.get(), "004");
    MUtils::setWaist(node.get(), "007");
    // The slot must be empty, not back at the rig's own attachment; that would read as "setup:"
    // and a name.
    EXPECT_EQ(shown(*node, "kiltQ"), "");
    EXPECT_EQ(shown(*node, "kiltH"), "");
    EXPECT_EQ(shown(*node, "kiltTop"), clothFile("kiltTop", 7));
    // Touching the worn tiara again in the wardrobe sends an empty id: nothing stays.
    MUtils::setTiara(node.get(), "005");
    MUtils::setTiara(node.get(), "");
    EXPECT_EQ(shown(*node, "tiaraQ"), "");
    EXPECT_EQ(shown(*node, "tiaraH"), "");
    // A null skeleton is no fault and still tells where the sparkle goes.
    EXPECT_EQ(MUtils::setProp(nullptr, "001"), eng::Vec2(515, 382));
    // These three calls return nothing to compare; they pass by coming back from a null skeleton
    // without a crash.
    MUtils::setDressInfo(nullptr);
    MUtils::setSKin(nullptr, "3");
    MUtils::setMakeupFace(nullptr);
}

// ---- hair, skin tones and the face -------------------------------------------------------

TEST_F(DressingTest, HairIsASkinAndItsSetupPoseTakesTheGarmentsOff) {
    // Put on before the hair so that the end of this part can see the hair call take them off
    // again.
    MUtils::setShoes(node.get(), "002");
    EXPECT_EQ(MUtils::setHair(node.get(), "007"), eng::Vec2(294, 1010));
    EXPECT_EQ(shown(*node, "<skin>"), "hair07");
    // The attachment name carries no style number, so this line alone would not tell one style
    // from another; the region path below does.
    EXPECT_EQ(shown(*node, "hairQ"), "setup:hair");
    // The style's own pictures are in the hair slots.
    const auto* fringe =
        static_cast<const skel::RegionAttachment*>(node->findSlot("hairQ")->attachment());
    EXPECT_EQ(fringe->path(), "hair07_front");
    // The setup pose put the rig's own attachment back into the shoe slot.
    EXPECT_EQ(shown(*node, "shoe"), "setup:shoe");

    // All three ids have the number 0, which falls back to style 1. Style 12 is put on before each
    // of them, so hair01 must come from the call under test and cannot be left over from the
    // previous round.
    for (const std::string& id : {std::string(), std::string("000"), std::string("x")}) {
        MUtils::setHair(node.get(), "012");
        MUtils::setHair(node.get(), id);
        EXPECT_EQ(shown(*node, "<skin>"), "hair01") << "id \"" << id << "\"";
    }
    // Asks the rig's data for a skin for every style the tray offers, without putting any of them
    // on. A count raised beyond what the rig holds fails here with the name of the absent skin.
    for (int style = 1; style <= MUtils::getGarmentItemCount("hair"); ++style) {
        char name[16];
        std::snprintf(name, sizeof name, "hair%02d", style);
        EXPECT_TRUE(node->skeleton()->data().findSkin(name)) << name;
    }
    // A style the rig lacks keeps the current one, with a line in the log.
    MUtils::setHair(node.get(), "005");
    testsupport::LogCapture log;
    MUtils::setHair(node.get(), "023");
    EXPECT_EQ(shown(*node, "<skin>"), "hair05");
    EXPECT_TRUE(log.contains("hair23"));
}

TEST_F(DressingTest, SkinTonesRecolourTheSkinSlotsOnly) {
    const std::map<std::string, std::string> before = look(*node);
    // These ids read as 1, 1, 0 and -4, and each must leave the rig as it was. No other tone was
    // put on before, so this says nothing about going back from a darker or lighter tone to the
    // first.
    for (const char* id : {"1", "001", "", "-4"}) {
        MUtils::setSKin(node.get(), id);
        EXPECT_EQ(look(*node), before) << "tone \"" << id << "\"";
    }

    testsupport::LogCapture log;
    MUtils::setSKin(node.get(), "4");
    std::map<std::string, std::string> expected = before;
    // For these eight slots the file is the slot name plus the number without leading zeros:
    // "body" with tone 4 gives game/npc/body4.png. Clothes pad the number to two digits, skin
    // pictures do not.
    for (const char* slot : {"armlx", "armrs", "armrx", "body", "legl", "legr", "shouyin", "tou"})
        expected[slot] = std::string("game/npc/") + slot + "4.png";
    // Two slots do not follow the pattern: their files drop the 1 of the slot name, and the second
    // one puts its h after the tone number.
    expected["armrxx1"] = "game/npc/armrxx4.png";
    expected["armrxx1h"] = "game/npc/armrxx4h.png";
    EXPECT_EQ(look(*node), expected);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    // Every rival tone has its pictures.
    for (const char* tone : {"002", "003", "005", "006"})
        MUtils::setSKin(node.get(), tone);
    // The capture opened before tone 4 is still running, so this one check covers all four tones
    // of the loop.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    // "006" was the last tone put on, so it must have replaced the earlier ones, and its leading
    // zeros must be gone from the file name.
    EXPECT_EQ(shown(*node, "body"), "game/npc/body6.png");
}

TEST_F(DressingTest, TheMadeUpFaceCoversTheHead) {
    const std::map<std::string, std::string> before = look(*node);
    // No face is held at this point, because TearDown clears it after each test of this fixture.
    MUtils::setMakeupFace(node.get());
    EXPECT_EQ(look(*node), before) << "no face held: nothing changes";

    eng::RefPtr<eng::Texture> face = eng::Texture::create(64, 80);
    // Starts with the other filter, so the Bilinear found at the end must have been set while the
    // face was handed over or put on.
    face->setFilter(eng::TextureFilter::Nearest);
    MUtils::setMakeupTexture(face.get());
    testsupport::LogCapture log;
    MUtils::setMakeupFace(node.get());
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    std::map<std::string, std::string> expected = before;
    expected["tou"] = kTextureKey;
    // These five slots are given a picture of their own and not emptied, so a look shows a path
    // for them and not "".
    for (const char* slot : {"mouth", "meimao", "tongkong", "yanbai", "yanxian"})
        expected[slot] = "base/none.png";
    EXPECT_EQ(look(*node), expected);
    EXPECT_EQ(face->filter(), eng::TextureFilter::Bilinear);
}

// ---- the whole look ------------------------------------------------------------------------

TEST_F(DressingTest, TheStartingLookIsLongDressOneAndShoesOne) {
    // The record is shared and outlives a test, so each test that dresses from it sets it back to
    // the starting choices first.
    MUtils::initModelInfos();
    MUtils::setDressInfo(node.get());
    const std::map<std::string, std::string> seen = look(*node);
    for (const std::string& slot : kAllGarmentSlots) {
        std::string expected;
        // Dress 1 fills H1 and Q1. Every other garment slot must read "", not "setup:" and a name,
        // so dressing from a record also clears the kinds for which nothing is chosen.
        if (slot == "maxiskitH1" || slot == "maxiskitQ1" || slot == "shoe")
            expected = clothFile(slot, 1);
        EXPECT_EQ(seen.at(slot), expected) << slot;
    }
    EXPECT_EQ(seen.at("<skin>"), "hair01");
}

TEST_F(DressingTest, ADressedLookSurvivesASceneChange) {
    // The wardrobe keeps her choices in the model record; hair comes first when she is dressed
    // from it, or its setup pose would undo the rest.
    MModelInfo& info = MUtils::getModelInfo();
    // The reference above was taken first, so the test relies on this call filling the same record
    // in place. It must also come before the assignments below, or it would wipe them.
    MUtils::initModelInfos();
    info.hairId = "015";
    // The starting record wears dress 1. It has to be taken off here, or she would wear it
    // together with the skirt outfit.
    info.maxiskitId = "";
    info.kiltId = "005";
    info.shoeId = "004";
    info.tiaraId = "009";
    info.necklaceId = "003";
    info.earringsId = "008";
    info.propId = "002";
    eng::RefPtr<eng::Texture> face = eng::Texture::create(32, 32);
    MUtils::setMakeupTexture(face.get());

    // Builds a scene with a heroine dressed from the shared record. The local reference ends with
    // the call, so the girl then lives only as long as the scene that holds her, and the raw
    // pointer returned is good for just that time.
    auto room = [&]() {
        eng::Scene* scene = eng::Scene::create();
        eng::RefPtr<KVSkeletonAnimation> girl = makeHeroine();
        scene->addChild(girl.get());
        MUtils::setDressInfo(girl.get());
        // Has to follow the dressing: the hair in the record applies the setup pose, which puts
        // the rig's own attachments back and would take the face off the head slot.
        MUtils::setMakeupFace(girl.get());
        girl->playAnimation("aniIdle01", true);
        return std::make_pair(scene, girl.get());
    };
    // The fixture's own rig is let go, so only the girls in the rooms use the skeleton data from
    // here on.
    node = nullptr;
    auto [wardrobe, first] = room();
    eng::Director::instance().runWithScene(wardrobe);
    // A few frames of the idle animation run first, so the look is read from a rig in motion and
    // would show an animation undoing a garment.
    eng::Director::instance().advanceFixedFrames(3);
    const std::map<std::string, std::string> dressed = look(*first);
    EXPECT_EQ(dressed.at("<skin>"), "hair15");
    EXPECT_EQ(dressed.at("kiltQ"), clothFile("kiltQ", 5));
    EXPECT_EQ(dressed.at("kiltH"), clothFile("kiltH", 5));
    EXPECT_EQ(dressed.at("maxiskitQ1"), "");
    EXPECT_EQ(dressed.at("shoe"), clothFile("shoe", 4));
    EXPECT_EQ(dressed.at("tiaraQ"), "");
    EXPECT_EQ(dressed.at("tiaraH"), clothFile("tiaraH", 9));
    EXPECT_EQ(dressed.at("necklace"), clothFile("necklace", 3));
    EXPECT_EQ(dressed.at("earingsR"), clothFile("earingsR", 8));
    EXPECT_EQ(dressed.at("beg"), clothFile("beg", 2));
    EXPECT_EQ(dressed.at("tou"), kTextureKey);
    EXPECT_EQ(dressed.at("mouth"), "base/none.png");

    // The next room: the wardrobe and its girl go, the caches drop what nobody holds.
    eng::WeakPtr<KVSkeletonAnimation> gone(first);
    // The next room is built while the wardrobe is still running, so for a moment two heroines
    // share the record, the rig data and the face.
    auto [stage, second] = room();
    eng::Director::instance().replaceScene(stage);
    eng::Director::instance().advanceFixedFrames(3);
    // The weak pointer turns null only when the wardrobe's girl has been destroyed, so a reference
    // to her left behind anywhere fails here. The raw pointer to her must not be used after this.
    EXPECT_FALSE(gone.get());
    // Cleaned only after the old girl is gone, since whatever she still held would count as used.
    KVSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    eng::TextureCache::instance().removeUnusedTextures();
    // Built again there from the record, she looks the same.
    auto [studio, third] = room();
    eng::Director::instance().replaceScene(studio);
    eng::Director::instance().advanceFixedFrames(3);
    // The first look was copied into strings, so it is still readable although its rig is gone.
    // The face matches as well, because the same texture has been held throughout.
    EXPECT_EQ(look(*third), dressed);
    EXPECT_EQ(third->getPlayingAnimationName(), "aniIdle01");
    (void)second;
}

TEST_F(DressingTest, RivalsAreDressedFromTheirOwnRecord) {
    MModelInfo rival;
    rival.hairId = "020";
    rival.maxiskitId = "018";
    rival.shoeId = "007";
    MUtils::initModelInfos();
    // The overload with a record reads that one in place of the shared record.
    MUtils::setDressInfo(node.get(), rival);
    // Comes after dressing, because the setup pose that goes with the hair would put the rig's own
    // skin pictures back.
    MUtils::setSKin(node.get(), "003");
    EXPECT_EQ(shown(*node, "<skin>"), "hair20");
    EXPECT_EQ(shown(*node, "maxiskitQ1"), clothFile("maxiskitQ1", 18));
    EXPECT_EQ(shown(*node, "shoe"), clothFile("shoe", 7));
    EXPECT_EQ(shown(*node, "body"), "game/npc/body3.png");
    // The starting dress is 1 and the rival wears 18, so a rival's choice written into the shared
    // record would show here.
    EXPECT_EQ(MUtils::getModelInfo().maxiskitId, "001") << "the heroine's record is untouched";
}

// ---- the trays ---------------------------------------------------------------------------

TEST_F(DressingTest, EveryTrayItemDressesTheRigWithItsOwnPictures) {
    // Gathers the slots filled by at least one item, for the comparison with the full list at the
    // end.
    std::set<std::string> slotsUsed;
    testsupport::LogCapture log;
    for (const std::string& kind : MUtils::getGarmentKinds()) {
        ASSERT_GT(MUtils::getGarmentItemCount(kind), 0) << kind;
        for (int n = 1; n <= MUtils::getGarmentItemCount(kind); ++n) {
            char id[16];
            // Items count from 1 and their ids have three digits, so 7 becomes "007". The padding
            // matters, because the item lists are searched by the whole id and not by its number.
            std::snprintf(id, sizeof id, "%03d", n);
            // One rig goes through all items without being reset, so each item also has to clear
            // what the one before it left in the slots of the kind.
            MUtils::setGarment(node.get(), kind, id);
            // Hair fills no slots; it is told by the skin, so the slot checks below do not apply
            // to it.
            if (kind == MUtils::kKindHair) {
                EXPECT_EQ(shown(*node, "<skin>"), MUtils::getHairSkinName(id));
                continue;
            }
            // This list comes from the code under test, so the loop proves that the rig agrees
            // with the list. Whether the list itself is right is checked by the rows written out
            // by hand in the first test.
            const std::vector<std::string> filled = MUtils::getGarmentItemSlots(kind, id);
            EXPECT_FALSE(filled.empty()) << kind << " " << id;
            for (const std::string& slot : MUtils::getGarmentSlots(kind)) {
                const bool fills = std::find(filled.begin(), filled.end(), slot) != filled.end();
                EXPECT_EQ(shown(*node, slot), fills ? clothFile(slot, n) : "")
                    << kind << " " << id << " " << slot;
                if (fills) slotsUsed.insert(slot);
            }
        }
    }
    // No picture was missing, and every garment slot of the rig is worn by some item.
    EXPECT_TRUE(log.lines().empty())
        << log.lines().size() << " lines, first: " << log.lines().front();
    // Equality works both ways: it fails for a listed slot that no item fills and for a filled
    // slot that is not on the list.
    EXPECT_EQ(slotsUsed, std::set<std::string>(kAllGarmentSlots.begin(), kAllGarmentSlots.end()));
    // The rooms play these on her.
    for (const char* animation : {"aniIdle01", "aniIdle02", "aniIdle03"})
        EXPECT_TRUE(node->getAnimation(animation)) << animation;
    // An unknown kind returns the zero point.
    EXPECT_EQ(MUtils::setGarment(node.get(), "scarf", "001"), eng::Vec2());
}

TEST_F(DressingTest, DesignGarmentsAreWearableOnceTailored) {
    // "kilt:013" is the clothing studio's first recipe: not wearable until it is made.
    EXPECT_FALSE(MUtils::isGarmentWearable("kilt", "013"));
    EXPECT_FALSE(MUtils::isGarmentWearable("maxiskit", "011"));
    EXPECT_TRUE(MUtils::isGarmentWearable("kilt", "012"));
    // The same number as the closed skirt outfit, but for another kind: the lock goes by kind and
    // id together.
    EXPECT_TRUE(MUtils::isGarmentWearable("hair", "013"));
    // Puts pieces of all three sorts in stock before the recipe is made. The recipe has its own
    // id, "cloth001", while the garment it opens is outfit "013" of the kilt kind.
    MUtils::refreshClothPiece(MClothPiece::Fastener, 5);
    MUtils::refreshClothPiece(MClothPiece::Material, 5);
    MUtils::refreshClothPiece(MClothPiece::Drawing, 5);
    MUtils::getCloth("cloth001");
    EXPECT_TRUE(MUtils::isGarmentWearable("kilt", "013"));
    restart();
    EXPECT_TRUE(MUtils::isGarmentWearable("kilt", "013")) << "made garments stay made";
    // Still closed after the restart, so making one design garment opens that one only.
    EXPECT_FALSE(MUtils::isGarmentWearable("maxiskit", "011"));
    // Dressing itself never asks: rivals wear design garments they never made.
    MUtils::setDress(node.get(), "011");
    EXPECT_EQ(shown(*node, "maxiskitQ1"), clothFile("maxiskitQ1", 11));
}

TEST_F(DressingTest, RecordFieldsAndNumbersByKind) {
    MModelInfo info;
    // Writes the name of each kind into the field found for it. If two kinds led to the same
    // field, the later name would overwrite the earlier and a check below would fail.
    for (const std::string& kind : MUtils::getGarmentKinds()) {
        std::string* field = MUtils::getModelItemId(info, kind);
        ASSERT_TRUE(field) << kind;
        *field = kind;
    }
    EXPECT_EQ(info.hairId, "hair");
    EXPECT_EQ(info.kiltId, "kilt");
    EXPECT_EQ(info.maxiskitId, "maxiskit");
    EXPECT_EQ(info.shoeId, "shoe");
    EXPECT_EQ(info.tiaraId, "tiara");
    EXPECT_EQ(info.necklaceId, "necklace");
    EXPECT_EQ(info.earringsId, "earings");
    EXPECT_EQ(info.propId, "beg");
    // The kind is spelt "earings" although the field is earringsId, so the usual spelling is an
    // unknown kind and gives a null pointer.
    EXPECT_FALSE(MUtils::getModelItemId(info, "earrings"));

    // Leading space is skipped and reading stops at the first character that is no digit, so "
    // 12x" gives 12. Without digits the result is 0, and a number too large for an int is held at
    // INT_MAX.
    const std::vector<std::pair<std::string, int>> numbers = {
        {"007", 7}, {"", 0}, {"abc", 0}, {" 12x", 12}, {"-3", -3}, {"99999999999", INT_MAX}};
    for (const auto& [id, n] : numbers)
        EXPECT_EQ(MUtils::getItemNumber(id), n) << "\"" << id << "\"";
    // "7" is not the listed "007": the lists hold whole ids.
    EXPECT_EQ(MUtils::getGarmentItemSlots("kilt", "7"), std::vector<std::string>{"kiltQ"});
}

} // namespace
