/*
 * Plays the map scene with touches and fixed frames, and checks its rooms, letter, charms,
 * ranking, blog and studio posters. A test first puts the progression into MUtils' statics, the
 * user defaults or the temporary folder, then opens a P015, because what the map shows on arrival
 * depends on that state. After that it taps nodes, lets an animation's time pass and looks at the
 * nodes, the statics, the store and the recorded sounds. Node pointers belong to one opened map,
 * so a test that resets the director has to look everything up again from the next one.
 */
#include "data/message_template.h"
#include "data/votes_template.h"
#include "engine/label.h"
#include "engine/progress_timer.h"
#include "framework/kv_button.h"
#include "framework/kv_scroll_layer.h"
#include "framework/kv_sprite.h"
#include "scenes_fixture.h"

#include <filesystem>

namespace {

using scenestest::ScenesTest;

// Tests may change P015's flags and g_lastMapPosX without restoring them: ScenesTest::TearDown
// puts them back through freshScenes.
class Map : public ScenesTest {
  protected:
    // A later visit of the run (no glide, no first letter opening by itself).
    P015* openLater(void* param = nullptr) {
        // Both flags are true after freshProcess, so they have to be cleared before open builds
        // the scene.
        P015::s_isFirstRun = false;
        P015::s_isFirstLetter = false;
        return open<P015>(kGameMap, param);
    }
    // Gives null if the child of that name is not a KVLayer. onPicture uses its room unchecked, so
    // a test of a doubtful name asserts on this result first.
    static KVLayer* room(P015* map, const std::string& name) {
        return dynamic_cast<KVLayer*>(map->getRoomLayer()->childByName(name));
    }
    // A point of a room's picture ("pic"), in the picture's pixels from its top left.
    static eng::Vec2 onPicture(KVLayer* room, float x, float yFromTop) {
        // The room must have a KVSprite named "pic"; its height is needed because node coordinates
        // count y upwards from the bottom. In a picture 300 high, a point 8 from the top is y =
        // 292.
        auto* picture = dynamic_cast<KVSprite*>(room->childByName("pic"));
        const float height = picture->contentSize().height;
        return picture->convertToWorldSpace({x, height - yFromTop});
    }
    // The map scrolled so that the room is in the middle of the screen, as it
    // opens after a visit that left it there.
    P015* openAt(const std::string& roomName) {
        // This first map serves for measuring: the room's place on the screen is known once the
        // scene is laid out and running.
        P015* map = openLater();
        KVLayer* r = room(map, roomName);
        const float x = r->convertToWorldSpace({r->contentSize().width / 2, 0}).x;
        KVScrollLayer* scroll = map->getScroll();
        // Moving the scroll layer by some distance moves the room by the same distance, so the
        // room's offset from the screen's middle is subtracted. With the room at x 1000, the
        // middle at 384 and the layer at 0, the wanted position is -616.
        const float wanted = scroll->positionX() - (x - director().visibleRect().midX());
        // A room near either end of the map cannot reach the middle, so the position stops at the
        // scroll's limit. The next map opens at g_lastMapPosX, which is why it is set before the
        // second openLater.
        g_lastMapPosX = std::clamp(wanted, scroll->getMinPosition(), scroll->getMaxPosition());
        // The measuring map ends here; map, r and scroll must not be used below this line.
        director().reset();
        return openLater();
    }
    HNModalDialog* letterDialog(P015* map) { return dialogOfFile(map, P015::kLetterFile); }
    HNModalDialog* ranking(P015* map) { return dialogOfFile(map, P015::kRankingFile); }
    HNModalDialog* blog(P015* map) { return dialogOfFile(map, P015::kBlogFile); }
    // Counts the children instead of looking one up by name, so that a second glow on top of the
    // first shows up as 2.
    static int glows(P015* map) {
        int n = 0;
        for (const auto& child : map->getLetterButton()->children())
            n += child->name() == P015::kLetterGlowName;
        return n;
    }

    // A photo of the album: a picture file in the temporary folder, listed
    // under "localPhotos" for the next run of the process.
    void addPhotos(const std::vector<std::string>& names) {
        std::string list;
        for (const std::string& name : names) {
            // On disk a photo's name carries the prefix "GalaNight", while the stored list holds
            // the bare name. Overwriting lets a name be copied again without an exception.
            std::filesystem::copy_file(std::string(KV_ASSET_DIR) + "/game/ranking/portrait.png",
                                       temporaryFolder().file("GalaNight" + name),
                                       std::filesystem::copy_options::overwrite_existing);
            // The names are joined by "|" with none in front of the first: two photos give
            // "a.png|b.png".
            list += (list.empty() ? "" : "|") + name;
        }
        // The store survives freshProcess but the album in memory does not, so the new run has to
        // read the list back from here. Call addPhotos before opening a map, and open it with
        // openLater, as freshProcess also sets the first-run flags again.
        eng::UserDefaults::instance().setStringForKey(MUtils::kKeyLocalPhotos, list);
        eng::UserDefaults::instance().flush();
        freshProcess();
    }
    // A finger dragged by `by` design points over half a second, then let go.
    static void drag(eng::Vec2 from, eng::Vec2 by) {
        // Touches are given in frame pixels, while the callers think in design points, so both
        // ends are converted first.
        const eng::Vec2 a = director().view().designToFrame(from);
        const eng::Vec2 b = director().view().designToFrame(from + by);
        director().view().touchBegin(1, a.x, a.y);
        // One move per frame, 30 frames at 60 a second. A drag of -300 thus advances 10 design
        // points a frame, and i = 30 lands exactly on b.
        for (int i = 1; i <= 30; ++i) {
            const eng::Vec2 p = a + (b - a) * (i / 30.0f);
            director().view().touchMove(1, p.x, p.y);
            frames(1);
        }
        director().view().touchEnd(1, b.x, b.y);
        // Time for the scrolling to come to rest, so that callers can read positions or tap at
        // once.
        seconds(1.5);
    }
    // Reads the album in memory; the stored list and the files are separate and are checked on
    // their own where photos are deleted.
    static std::vector<std::string> albumNames() {
        std::vector<std::string> names;
        for (const MLocalPhotoInfo& info : MUtils::getLocalPhotos())
            names.push_back(info.name);
        return names;
    }
};

TEST_F(Map, RoomsOpenByTheNumberInTheirNameFromTheirPicturesPixels) {
    P015* map = openAt("makeup004");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->name(), "P015Map");
    KVLayer* makeup = room(map, "makeup004");
    ASSERT_NE(makeup, nullptr);
    // Taken from the scroll and not from g_lastMapPosX, so the later comparisons show that the tap
    // itself saved the position.
    const float at = map->getScroll()->positionX();

    // Forgets the sounds of the opening. The single sound expected below then covers both taps:
    // the transparent corner must add none.
    heard->clear();
    tapAt(onPicture(makeup, 8, 8)); // beside the roof: transparent
    tapAt(onPicture(room(map, "fountain000"), 100, 150));
    seconds(1);
    EXPECT_EQ(heardCount("Common:014"), 1u) << "the fountain is tapped, and opens nothing";
    EXPECT_FALSE(Loading::s_isLoading);

    tapAt(onPicture(makeup, 140, 200)); // the wall
    EXPECT_EQ(g_lastMapPosX, at);
    EXPECT_FALSE(map->getScroll()->isEnabled()) << "one room at a time";
    // 27 frames, plus the one tapAt runs after lifting the finger, make 28, just short of the 30
    // frames in 0.5 s.
    seconds(0.45);
    EXPECT_FALSE(Loading::s_isLoading) << "the change waits 0.5 s";
    ASSERT_TRUE(arriveAt("P004Makeup"));

    // The next visit opens where the player left the map.
    Loading::gotoScene(kGameMap, nullptr);
    ASSERT_TRUE(arriveAt("P015Map"));
    EXPECT_EQ(running<P015>()->getScroll()->positionX(), at);
}

TEST_F(Map, EveryRoomOfTheMapLeadsIntoItsScene) {
    P015* map = openLater();
    // The names are copied because the loop below resets the director for each room, and the nodes
    // listed here go with their map.
    std::vector<std::pair<std::string, int>> rooms;
    for (const auto& child : map->getRoomLayer()->children())
        if (dynamic_cast<KVLayer*>(child.get()) && P015::roomNumber(child->name()) > 0)
            rooms.emplace_back(child->name(), P015::roomNumber(child->name()));
    // Every scene but the title screen, the story and the map itself.
    ASSERT_EQ(rooms.size(), 12u);
    for (const auto& [name, number] : rooms) {
        SCOPED_TRACE(name);
        director().reset();
        map = openAt(name);
        // One point serves all twelve rooms, so each picture has to be opaque at 140, 200; a tap
        // on a transparent pixel opens nothing.
        tapAt(onPicture(room(map, name), 140, 200));
        EXPECT_TRUE(arriveAt(Common::getGameName(static_cast<GameNumber>(number))));
    }
}

TEST_F(Map, AFingerDragsTheMapWithoutOpeningARoom) {
    P015* map = openLater();
    KVScrollLayer* scroll = map->getScroll();
    const float start = scroll->positionX();
    // The drag starts on the same wall that opens the room when tapped, so it is the movement that
    // has to prevent the opening.
    drag(onPicture(room(map, "makeup004"), 140, 200), {-300, 0});
    // Looser than the 300 points dragged: this checks the direction and rough size of the scroll,
    // not that it follows the finger exactly.
    EXPECT_LT(scroll->positionX(), start - 200);
    // The 1.5 s at the end of drag outlast the 0.5 s a room waits before changing scenes, so a
    // room opened by mistake would have begun to load.
    EXPECT_FALSE(Loading::s_isLoading);
}

TEST_F(Map, TheFirstMapOfARunGlidesBackAndOpensTheFirstLetterByItself) {
    // Calls open directly, as openLater would clear the two flags this test is about.
    P015* map = open<P015>(kGameMap);
    ASSERT_NE(map, nullptr);
    KVScrollLayer* scroll = map->getScroll();
    EXPECT_FLOAT_EQ(scroll->positionX(), scroll->getLastPagePosition().x);
    // The layer moves left to show what lies further right, so the last page has the smaller x.
    EXPECT_LT(scroll->getLastPagePosition().x, scroll->getFirstPagePosition().x - 1000);
    EXPECT_FALSE(scroll->isEnabled());
    EXPECT_FALSE(map->getLetterButton()->isVisible());
    EXPECT_EQ(map->getPhoneButton()->position(), map->getLetterButton()->getSavedPosition())
        << "the phone holds the letter's place";
    // Together with the wait of 0.2 s below this brackets the end of the glide: nothing at 1.9 s,
    // letter and task there by 2.1 s.
    seconds(1.9);
    EXPECT_EQ(letterDialog(map), nullptr);
    EXPECT_TRUE(MUtils::s_currentTask.empty());
    seconds(0.2);
    EXPECT_FLOAT_EQ(scroll->positionX(), scroll->getFirstPagePosition().x);
    EXPECT_TRUE(scroll->isEnabled());
    HNModalDialog* letter = letterDialog(map);
    ASSERT_NE(letter, nullptr);
    ASSERT_FALSE(MUtils::s_currentTask.empty());
    EXPECT_EQ(heardCount("Map:001"), 1u) << "the greeting";
    KVLayerJson* content = layoutOf(letter);
    EXPECT_EQ(content->getSubLabel("topic")->string(),
              MessageTemplate::text("task:" + MUtils::getCurrentTaskName()));
    EXPECT_EQ(content->getSubLabel("text")->string(), MessageTemplate::text("tips:letter"));

    // The first letter ever can only be followed.
    seconds(0.5);
    EXPECT_FALSE(content->getSubNode("close")->isVisible());
    // Back must have no effect here; the second that follows would be enough for a closing dialog
    // to stop showing.
    back();
    seconds(1);
    EXPECT_TRUE(letter->isShowing());
    EXPECT_TRUE(MUtils::isFirstTips(1));
    // Tapped twice on purpose: an impatient second tap must not disturb the change of scene that
    // the first one began.
    tap(content->getSubNode("go"));
    tap(content->getSubNode("go"));
    EXPECT_FALSE(MUtils::isFirstTips(1));
    ASSERT_TRUE(arriveAt("P011Doorway"));
    // The default is true, so false can come only from a value really written to the store.
    EXPECT_FALSE(eng::UserDefaults::instance().getBoolForKey("FirstTips001", true));
}

TEST_F(Map, LaterLettersCanBeClosedAndFollowedLater) {
    // With the first tips done, the letter offers its close button, unlike in the test above.
    MUtils::setFirstTips(1, false);
    P015::s_isFirstLetter = true; // a new run: its first letter opens by itself
    P015::s_isFirstRun = false;
    P015* map = open<P015>(kGameMap);
    HNModalDialog* letter = letterDialog(map);
    ASSERT_NE(letter, nullptr);
    seconds(0.5);
    KVLayerJson* content = layoutOf(letter);
    EXPECT_TRUE(content->getSubNode("close")->isVisible());
    EXPECT_EQ(content->getSubNode("close")->tag(), HNToolbar::kTagBack);
    back();
    seconds(0.3);
    EXPECT_FALSE(letter->getContent()->isEnabled()) << "Back closes it";
    KVButton* button = map->getLetterButton();
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->position(), button->getSavedPosition());
    EXPECT_EQ(map->getPhoneButton()->position(), map->getPhoneButton()->getSavedPosition());
    // Lets the dialog finish closing before the button is tapped again.
    seconds(1);
    // The letter stays until the task is done, and opens again from the bar.
    tap(button);
    seconds(0.5);
    EXPECT_NE(letterDialog(map), nullptr);
}

TEST_F(Map, ANewTaskIsNeverThePreviousOne) {
    for (int previous = 1; previous <= 3; ++previous) {
        // The choice is random, so one draw could miss a repeat. Six seeds for each previous task,
        // such as 200 to 205 for task 2, give varied draws that are the same on every execution.
        for (int run = 0; run < 6; ++run) {
            SCOPED_TRACE("previous " + std::to_string(previous) + ", run " + std::to_string(run));
            KVUtils::seedRandom(100 * previous + run);
            // A task that is still current would be kept, as the end of this test shows, and no
            // new one would be drawn.
            MUtils::s_currentTask.clear();
            MUtils::s_lastTask = previous;
            P015* map = openLater();
            ASSERT_FALSE(MUtils::s_currentTask.empty());
            // The current task is a string such as "002" and the last task a number, so previous
            // is turned into three digits before the comparison.
            EXPECT_NE(MUtils::s_currentTask, KVUtils::stringAddInt("", previous, 3));
            EXPECT_EQ(MUtils::s_lastTask, std::stoi(MUtils::s_currentTask));
            // A later letter slides in and the phone makes way.
            KVButton* letter = map->getLetterButton();
            EXPECT_TRUE(letter->isVisible());
            // Looked at after the first frame, while the button is still well to the right; 15
            // frames later it has to be in its place.
            EXPECT_GT(letter->positionX(), letter->getSavedPosition().x + 150);
            seconds(0.25);
            EXPECT_EQ(letter->position(), letter->getSavedPosition());
            EXPECT_EQ(map->getPhoneButton()->position(), map->getPhoneButton()->getSavedPosition());
            director().reset();
        }
    }
    // While a task is current its letter is simply there.
    MUtils::s_currentTask = "002";
    P015* map = openLater();
    EXPECT_EQ(MUtils::s_currentTask, "002");
    EXPECT_EQ(map->getLetterButton()->position(), map->getLetterButton()->getSavedPosition());
    EXPECT_TRUE(map->getLetterButton()->isVisible());
}

TEST_F(Map, CharmsFromARoomAreShownBeforeTheLetterComes) {
    MUtils::s_lastGetCharms = 10;
    P015* map = openLater();
    // Opening the map books the charms at once, in memory and in the store, and clears the pending
    // amount so that another visit does not add it again. Only the display takes its time.
    EXPECT_EQ(MUtils::s_lastGetCharms, 0);
    EXPECT_EQ(MUtils::s_galaCharms, 10);
    EXPECT_EQ(eng::UserDefaults::instance().getIntegerForKey(MUtils::kKeyCharms, 0), 10);
    EXPECT_FALSE(map->getLetterButton()->isVisible());
    // This wait and the 0.2 s below put the letter's arrival between 1.4 and 1.6 s after the
    // opening.
    seconds(1.4);
    EXPECT_FALSE(map->getLetterButton()->isVisible());
    seconds(0.2);
    EXPECT_TRUE(map->getLetterButton()->isVisible());
    seconds(1);
    EXPECT_NEAR(map->getCharmBar()->percentage(), MUtils::getCharmProgress(), 0.5);
}

TEST_F(Map, AtAHundredStarsTheLetterGlowsOnceHoweverOftenTheRankingCloses) {
    for (const int stars : {99, 100}) {
        SCOPED_TRACE(stars);
        // refreshStars takes a difference, not a total: going from 99 to 100 passes 1.
        MUtils::refreshStars(stars - MUtils::s_galaStars);
        // With a task already current the letter button is in place from the start, without a
        // newly drawn letter sliding in.
        MUtils::s_currentTask = "001";
        P015* map = openLater();
        for (int i = 0; i < 3; ++i) {
            tap(map->getFansButton());
            seconds(0.8);
            HNModalDialog* list = ranking(map);
            ASSERT_NE(list, nullptr);
            tap(layoutOf(list)->getSubNode("close"));
            seconds(1);
        }
        // 99 is the last value without a glow. At 100, three closings of the ranking still have to
        // leave exactly one.
        EXPECT_EQ(glows(map), stars == 100 ? 1 : 0);
        director().reset();
    }
}

TEST_F(Map, TheRankingListsTheSchoolByVotesWithTheHeroinesRowInTheMiddle) {
    // 30,000 votes: between the girls with 32,166 and 28,805.
    MUtils::addTinaVotes(30000 - MUtils::s_tinaVotes);
    // Raising her votes can mark a climb, which would move rows out of their places when the
    // ranking opens; this test needs them at rest.
    MUtils::s_bIsRankUp = false;
    P015* map = openLater();
    tap(map->getFansButton());
    seconds(1);
    HNModalDialog* dialog = ranking(map);
    ASSERT_NE(dialog, nullptr);
    KVLayerJson* list = layoutOf(dialog);
    const std::vector<NPCVotesInfo> girls = MUtils::getNPCVotesInfos();
    ASSERT_EQ(girls.size(), 20u);
    // Stays 0 if no row is hers, which the check for rank 6 then reports.
    int heroineRank = 0;
    for (int rank = 1; rank <= 20; ++rank) {
        SCOPED_TRACE(rank);
        KVSprite* row = list->getSubSprite(std::to_string(rank));
        ASSERT_NE(row, nullptr);
        // Rows are named from "1" while the vector starts at 0: row "6" is girls[5].
        const NPCVotesInfo& girl = girls[size_t(rank - 1)];
        EXPECT_EQ(row->getUserString(), girl.id);
        const bool heroine = girl.id == MUtils::kTinaId;
        if (heroine) heroineRank = rank;
        EXPECT_EQ(row->getSpriteFileName(),
                  heroine ? "game/ranking/row002.png" : "game/ranking/row001.png");
        const VotesTemplate* votes = ConfigDataTemplate<VotesTemplate>::Tem(girl.id);
        EXPECT_EQ(row->childByName<eng::Label>("Text_name")->string(),
                  MessageTemplate::text("npc:" + votes->name));
        // Her count comes from the progression, the other girls' from the votes table.
        EXPECT_EQ(row->childByName<eng::Label>("Text_fans")->string(),
                  std::to_string(heroine ? 30000 : votes->votes));
    }
    EXPECT_EQ(heroineRank, 6);
    // Her row in the middle of the list's view.
    KVScrollLayer* scroll = list->getSubScrollLayer("fansScrollView");
    KVSprite* her = list->getSubSprite("6");
    const eng::Rect view = scroll->getScrollRect();
    // The row's y inside the layer plus the layer's own y is the row's place in the view. With a
    // row at 900 and the view's middle at 500, the layer must stand at -400.
    EXPECT_NEAR(scroll->positionY() + her->positionY(), view.midY(), 1);

    // A girl's look: the top three have a picture of their own.
    tap(her->childByName("showDress"));
    seconds(0.6);
    HNModalDialog* look = dialogOfFile(map, P015::kRankDressFile);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(layoutOf(look)->getSubSprite("pic")->getSpriteFileName(), "game/ranking/portrait.png")
        << "no portrait before her first match";
}

TEST_F(Map, AfterAMatchThatRaisedHerTheRankingOpensFirstAndShowsTheClimb) {
    // From rank 7 (25,697 the girl above her ... ) to rank 5.
    MUtils::addTinaVotes(24000 - MUtils::s_tinaVotes);
    ASSERT_EQ(MUtils::s_tinaRankAfter, 8);
    // The ranks before and after belong to the latest addition alone, so the first call sets the
    // start at 8 and this one makes the climb from 8 to 5.
    MUtils::addTinaVotes(34000 - MUtils::s_tinaVotes);
    ASSERT_EQ(MUtils::s_tinaRankBefore, 8);
    ASSERT_EQ(MUtils::s_tinaRankAfter, 5);
    ASSERT_TRUE(MUtils::s_bIsRankUp);
    // The scene's parameter is a plain void pointer, hence the const_cast below; static storage
    // keeps the text valid however long the scene holds it.
    static const char kFromMatch[] = "1";
    P015* map = openLater(const_cast<char*>(kFromMatch));
    HNModalDialog* dialog = ranking(map);
    ASSERT_NE(dialog, nullptr) << "the ranking first";
    KVLayerJson* list = layoutOf(dialog);
    KVSprite* her = list->getSubSprite("5");
    // The rows already stand in the new order. For the climb she trades places with whoever is now
    // in row 8, her old rank.
    KVSprite* pushed = list->getSubSprite("8");
    EXPECT_EQ(her->getUserString(), MUtils::kTinaId);
    heard->clear();
    seconds(0.5); // shown
    // Cleared once shown, so the same climb is not played again at the next opening.
    EXPECT_FALSE(MUtils::s_bIsRankUp);
    EXPECT_EQ(her->position(), pushed->getSavedPosition()) << "she starts in her old row";
    EXPECT_EQ(pushed->position(), her->getSavedPosition());
    EXPECT_EQ(heardCount("Match:003"), 1u);
    seconds(0.9);
    EXPECT_EQ(her->position(), her->getSavedPosition());
    EXPECT_EQ(pushed->position(), pushed->getSavedPosition());
    EXPECT_EQ(heardCount("Common:004"), 1u);

    // Closing it brings the letter as any return does.
    tap(list->getSubNode("close"));
    seconds(0.3);
    EXPECT_FALSE(MUtils::s_currentTask.empty());
    EXPECT_TRUE(map->getLetterButton()->isVisible());
}

TEST_F(Map, AnEmptyBlogSaysSoAndItsCameraLeadsToTheWardrobe) {
    P015* map = openLater();
    seconds(0.5);
    tap(map->getPhoneButton());
    seconds(0.6);
    HNModalDialog* dialog = blog(map);
    ASSERT_NE(dialog, nullptr);
    KVLayerJson* content = layoutOf(dialog);
    EXPECT_TRUE(content->getSubNode("noPicLayer")->isVisible());
    EXPECT_FALSE(content->getSubNode("defaultLayer")->isVisible());
    // Without photos no list is built, so getBlogList must be checked before use.
    EXPECT_EQ(map->getBlogList(), nullptr);
    EXPECT_EQ(content->getSubLabel("Text_fans")->string(), std::to_string(MUtils::s_tinaVotes));
    tap(content->getSubNode("camera"));
    ASSERT_TRUE(arriveAt("P006DressUp"));
}

TEST_F(Map, TheBlogListsThePhotosNewestFirstAndDeletesTheOnesTapped) {
    const std::vector<std::string> photos = {"20260101120000.png", "20260101120100.png",
                                             "20260101120200.png", "20260101120300.png"};
    addPhotos(photos);
    ASSERT_EQ(albumNames(), photos);
    P015* map = openLater();
    seconds(0.5);
    tap(map->getPhoneButton());
    seconds(0.6);
    HNModalDialog* dialog = blog(map);
    ASSERT_NE(dialog, nullptr);
    KVVScrollLayer* list = map->getBlogList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItemCount(), 4);
    std::vector<std::string> shown;
    std::string previousComment;
    for (int i = 0; i < list->getItemCount(); ++i) {
        // Each entry carries its photo's name as user string and its number of likes as user tag.
        auto* entry = dynamic_cast<KVLayer*>(list->getItem(i)->getContentNode());
        shown.push_back(entry->getUserString());
        EXPECT_GE(entry->getUserTag(), 50);
        EXPECT_LE(entry->getUserTag(), 1049);
        EXPECT_NE(entry->childByName("picArea")->childByName("image"), nullptr);
        const std::string comment = entry->childByName<eng::Label>("Text_comment")->string();
        EXPECT_NE(comment, previousComment) << "never the same comment twice in a row";
        previousComment = comment;
    }
    // The album runs from oldest to newest and the blog the other way, so item 0 is photos[3] and
    // item 3 is photos[0].
    EXPECT_EQ(shown, std::vector<std::string>(photos.rbegin(), photos.rend()));
    EXPECT_FALSE(layoutOf(dialog)->getSubNode("noPicLayer")->isVisible());

    // Liked and unliked.
    auto* newest = dynamic_cast<KVLayer*>(list->getItem(0)->getContentNode());
    const float likes = newest->getUserTag();
    tap(newest->childByName("like"));
    // The index is the album's, not the list's: the newest of four photos is number 3 there,
    // though it is item 0 on the screen.
    EXPECT_TRUE(MUtils::getLocalPhotoInfo(3)->liked);
    EXPECT_EQ(newest->childByName<KVSprite>("like")->getSpriteFileName(),
              "game/08_ui/08_phone/photo/support002.png");
    EXPECT_EQ(newest->getUserTag(), likes + 1);
    tap(newest->childByName("like"));
    EXPECT_FALSE(MUtils::getLocalPhotoInfo(3)->liked);
    EXPECT_EQ(newest->getUserTag(), likes);

    // An older photo first, then the newest: each time the photo tapped goes,
    // with its file, though the album's places have moved in between.
    const auto entry = [&](int i) { return list->getItem(i)->getContentNode(); };
    // The scroll rectangle is in the coordinates of the list's parent, so the parent does the
    // conversion.
    const eng::Vec2 middle = list->parent()->convertToWorldSpace(list->getScrollRect().center());
    // Dragging upwards brings the second entry's delete button into view; the later drag of -700
    // is longer than this one, to get back to the top.
    drag(middle, {0, 600});
    tap(entry(1)->childByName("delete"));
    seconds(0.5);
    drag(middle, {0, -700});
    tap(entry(0)->childByName("delete"));
    seconds(0.5);
    // Items 1 and 0 were photos[2] and photos[3], so the two oldest remain. Memory, store and
    // files are each checked, as a deletion has to reach all three.
    EXPECT_EQ(albumNames(), (std::vector<std::string>{photos[0], photos[1]}));
    EXPECT_EQ(eng::UserDefaults::instance().getStringForKey(MUtils::kKeyLocalPhotos, ""),
              photos[0] + "|" + photos[1]);
    for (size_t i = 0; i < photos.size(); ++i)
        EXPECT_EQ(std::filesystem::exists(temporaryFolder().file("GalaNight" + photos[i])), i < 2)
            << photos[i];
    ASSERT_EQ(list->getItemCount(), 2);
    EXPECT_EQ(dynamic_cast<KVLayer*>(entry(0))->getUserString(), photos[1]);

    // The last one gone, the blog says it is empty.
    tap(entry(0)->childByName("delete"));
    seconds(0.5);
    tap(entry(0)->childByName("delete"));
    seconds(0.5);
    EXPECT_TRUE(albumNames().empty());
    // The emptied list is hidden, not removed, so the pointer still holds here.
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(layoutOf(dialog)->getSubNode("noPicLayer")->isVisible());

    tap(layoutOf(dialog)->getSubNode("close"));
    seconds(0.3);
    EXPECT_TRUE(map->getPhoneButton()->isEnabled());
}

TEST_F(Map, TheStudioShowsTheLastTwoPostersFittedIntoTheirFrames) {
    // Has to be in the folder before the map opens. Only the first poster gets a file, so the
    // second frame must stay empty.
    std::filesystem::copy_file(std::string(KV_ASSET_DIR) + "/game/rankingnpc/001.png",
                               temporaryFolder().file("GalaNightposter01.png"));
    P015* map = openLater();
    KVLayer* studio = room(map, "studio009");
    ASSERT_NE(studio, nullptr);
    eng::Node* frame = studio->childByName("poster001");
    eng::Node* poster = frame->childByName("poster");
    ASSERT_NE(poster, nullptr);
    const eng::Size area = frame->contentSize();
    // The poster picture counts as 400 by 640, and the smaller ratio makes it fit whole. A frame
    // of 200 by 200 gives min(0.5, 0.3125), so the poster becomes 125 by 200.
    const float scale = std::min(area.width / 400, area.height / 640);
    EXPECT_FLOAT_EQ(poster->scaleX(), scale);
    EXPECT_EQ(poster->position(), (eng::Vec2{area.width / 2, area.height / 2}));
    EXPECT_EQ(studio->childByName("poster002")->childByName("poster"), nullptr);
}

} // namespace
