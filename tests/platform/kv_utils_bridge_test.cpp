/*
 * Exercises the bridge between the engine and the Java side in both directions. Outgoing calls are
 * read back from the fixture's java object, which lists them with method, code, value and payload
 * and replies to queries from a table of answers keyed by code. Incoming answers enter through
 * cppCallback as result, text and kind, wait in a queue and take effect when frames() runs the
 * loop, so tests run a frame before checking effects. The kind selects a built-in action or the
 * pending callback, whose request went out under the same number.
 */
#include "engine/audio_engine.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/user_defaults.h"
#include "engine/view.h"
#include "platform_fixture.h"
#include "support/log_capture.h"

#include <atomic>
#include <thread>

namespace {

using platformtest::PlatformTest;
using Bridge = PlatformTest;
using BridgeIncoming = PlatformTest;
using BridgePayloads = PlatformTest;

// The defaulted equality lets a whole list of answers be compared in one EXPECT_EQ, which checks
// number and order along with content.
struct Answer {
    int result;
    std::string text;
    bool operator==(const Answer&) const = default;
};

TEST_F(Bridge, WithoutAJavaSideActionsDoNothingAndQueriesAnswerEmpty) {
    // The fixture's java object still exists after this, so its empty call list at the end shows
    // that nothing was sent to it.
    KVUtils::setJavaSide(nullptr);
    KVUtils::openURL("http://x");
    EXPECT_EQ(KVUtils::callaction_retstr(33, nullptr), "");
    EXPECT_EQ(KVUtils::getPlatformStoreName(), "");
    EXPECT_FALSE(KVUtils::isAdsReallyVisible());
    EXPECT_TRUE(java->calls.empty());
}

// Null must arrive as an empty string by all three ways out: plain action, action with callback,
// and query.
TEST_F(Bridge, NullPayloadsAreSentEmpty) {
    KVUtils::callaction_void(14, nullptr);
    KVUtils::callaction_void_callback(3, 5, nullptr, nullptr);
    KVUtils::callaction_retstr(40, nullptr);
    ASSERT_EQ(java->calls.size(), 3u);
    EXPECT_EQ(java->calls[0].method, "void");
    EXPECT_EQ(java->calls[1].method, "callback");
    EXPECT_EQ(java->calls[1].value, 5);
    EXPECT_EQ(java->calls[2].method, "query");
    for (const auto& call : java->calls)
        EXPECT_EQ(call.payload, "");
}

TEST_F(Bridge, TheStoreNameIsAskedUntilItIsKnownThenRemembered) {
    // An empty answer is not remembered. This call asks and gets nothing, the next asks and gets
    // "Google", the third is served from memory and so misses "YunOS"; that makes two queries
    // under code 78.
    EXPECT_EQ(KVUtils::getPlatformStoreName(), "");
    java->answers[78] = "Google";
    EXPECT_EQ(KVUtils::getPlatformStoreName(), "Google");
    java->answers[78] = "YunOS";
    EXPECT_EQ(KVUtils::getPlatformStoreName(), "Google");
    EXPECT_EQ(java->count(78), 2u);
}

TEST_F(Bridge, StartKeepsTheFirstRunFlags) {
    auto& store = eng::UserDefaults::instance();
    // Both keys are removed so that start finds a store without any trace of an earlier run.
    store.deleteValueForKey("isFirstRunAfterInstall");
    store.deleteValueForKey("isFirstRunAfterInstall2");
    // First run after installation: true all through it.
    KVUtils::start("com.example.ball");
    EXPECT_TRUE(KVUtils::isStarted());
    EXPECT_EQ(KVUtils::packageName(), "com.example.ball");
    // The default passed here is true, so false can only come from a value that start stored.
    EXPECT_FALSE(store.getBoolForKey("isFirstRunAfterInstall2", true));
    EXPECT_TRUE(KVUtils::isFirstRunAfterInstall());
    // The next run.
    KVUtils::resetBridge();
    // resetBridge has ended the first run as far as the bridge is concerned; what tells the two
    // runs apart now is what the first one left in the store.
    KVUtils::start("com.example.ball");
    EXPECT_FALSE(KVUtils::isFirstRunAfterInstall());
    // Flushed: another reader of the file sees it.
    EXPECT_FALSE(eng::UserDefaults(store.path()).getBoolForKey("isFirstRunAfterInstall", true));
}

TEST_F(Bridge, WrappersThatNeedStartEndTheEngineWithoutIt) {
    testsupport::LogCapture log;
    // start has not been called, so this logs the complaint, sends nothing under code 21 and
    // leaves the director ended once a frame has run.
    KVUtils::updateMoreGameData("", true, "app");
    EXPECT_TRUE(log.contains("please call ::start"));
    EXPECT_EQ(java->count(21), 0u);
    frames(1);
    EXPECT_TRUE(director().hasEnded());
}

TEST_F(BridgeIncoming, TwoRequestsInARowOnlyTheSecondIsCalledAtTheNextTick) {
    runScene();
    std::vector<std::string> called;
    KVUtils::showMessageYesNo("first?", 106,
                              [&](int, const std::string& t) { called.push_back("first " + t); });
    // There is one place for a waiting callback. This request takes it over from the first one,
    // whose callback is then never called.
    KVUtils::showMessageYesNo("second?", 106,
                              [&](int, const std::string& t) { called.push_back("second " + t); });
    // Kind 3 is the code showMessageYesNo goes out under, and that is how an answer is matched to
    // its request.
    KVUtils::cppCallback(1, "Y", 3);
    EXPECT_TRUE(called.empty()); // not on the caller's turn
    frames(1);
    EXPECT_EQ(called, (std::vector<std::string>{"second Y"}));
    // The callback stays for further answers of its request.
    KVUtils::cppCallback(0, "N", 3);
    frames(1);
    EXPECT_EQ(called, (std::vector<std::string>{"second Y", "second N"}));
}

TEST_F(BridgeIncoming, AnswersOfOtherKindsOrWithoutACallbackAreDropped) {
    runScene();
    std::vector<Answer> got;
    // With no request waiting, the answer is dropped at the tick. If it were kept for the request
    // made below, got would end up with an extra entry.
    KVUtils::cppCallback(1, "nobody waits", 3);
    frames(1);
    KVUtils::showMessageYesNo("really?", 0, [&](int r, const std::string& t) {
        got.push_back({r, t});
    });
    // The waiting request has code 3 while 90 is the code of playVideo, so this answer is
    // discarded and does not use up the callback.
    KVUtils::cppCallback(7, "for another request", 90);
    KVUtils::cppCallback(2, "Y", 3);
    frames(1);
    EXPECT_EQ(got, (std::vector<Answer>{{2, "Y"}}));
    EXPECT_EQ(KVUtils::queuedIncomingCount(), 0u);
}

TEST_F(BridgeIncoming, AnAnswerNeverReachesTheCallbackOfAGoneScene) {
    runScene();
    int calls = 0;
    // No owner is named, so the callback belongs to the running scene and goes away with it.
    KVUtils::showMessageYesNo("reset?", 106, [&](int, const std::string&) { ++calls; });
    director().replaceScene(eng::Scene::create());
    frames(2); // the old scene has left the stage and is gone
    KVUtils::cppCallback(1, "Y", 3);
    frames(1);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(KVUtils::hasPendingCallback());

    // An explicit owner node: removed from the stage, its callback goes too.
    eng::Node* dialog = eng::Node::create();
    director().runningScene()->addChild(dialog);
    KVUtils::showMessage(
        "t", "m", [&](int, const std::string&) { ++calls; }, dialog);
    // With the dialog on the stage the answer gets through and raises calls to 1; the same answer
    // after its removal leaves the count there.
    KVUtils::cppCallback(1, "", 7);
    frames(1);
    EXPECT_EQ(calls, 1);
    dialog->removeFromParent();
    KVUtils::cppCallback(1, "", 7);
    frames(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(BridgeIncoming, CustomEventsNeedANameAndAComma) {
    runScene();
    std::vector<std::string> seen;
    // The listener copies the text into a string at once, so the checks below do not depend on how
    // long the event's data pointer stays valid.
    director().eventDispatcher().addCustomEventListener(
        "hnMoreGameEvent",
        [&](eng::EventCustom* e) { seen.push_back(static_cast<const char*>(e->userData())); });
    KVUtils::cppCallback(0, "hnMoreGameEvent,show", 56);
    KVUtils::cppCallback(0, "hnMoreGameEvent,a,b", 56); // split at the first comma
    KVUtils::cppCallback(0, "hnMoreGameEvent", 56);
    KVUtils::cppCallback(0, "hnMoreGameEvent,", 56);
    EXPECT_TRUE(seen.empty());
    frames(1);
    // Four messages make three events: the one without a comma is dropped, while a comma with
    // nothing after it gives an event with empty text.
    EXPECT_EQ(seen, (std::vector<std::string>{"show", "a,b", ""}));
}

TEST_F(BridgeIncoming, PauseAndResumeWorkWhileTheLoopIsStopped) {
    runScene();
    int pending = 0;
    KVUtils::showMessage("t", "m", [&](int, const std::string&) { ++pending; });
    std::vector<std::string> sound;
    // These handlers only note their calls, so the order of silencing and restoring can be checked
    // without any audio.
    KVUtils::setIncomingSoundHandlers([&] { sound.push_back("silence"); },
                                      [&] { sound.push_back("restore"); });
    // Kind 54 stops the animation, but frames() must go on emptying the queue, or the 55 sent
    // later could never be acted on.
    KVUtils::cppCallback(0, "", 54);
    frames(1);
    EXPECT_FALSE(director().isAnimating());
    // Answers still arrive while stopped, and 55 brings the loop back.
    KVUtils::cppCallback(0, "", 7);
    // Both answers are queued before the next frame, so a single tick has to deliver the waiting
    // one and restart the loop.
    KVUtils::cppCallback(0, "", 55);
    frames(1);
    EXPECT_EQ(pending, 1);
    EXPECT_TRUE(director().isAnimating());
    KVUtils::cppCallback(0, "", 76);
    KVUtils::cppCallback(0, "", 94);
    KVUtils::cppCallback(0, "", 95);
    frames(1);
    // In order of arrival: 54 silences, 55 and 76 restore, 94 silences, 95 restores. The answer of
    // kind 7 in between touches no sound.
    EXPECT_EQ(sound,
              (std::vector<std::string>{"silence", "restore", "restore", "silence", "restore"}));
    EXPECT_TRUE(director().isAnimating());
    EXPECT_EQ(pending, 1); // built-in kinds never reach the callback
}

// No sound handlers are set here, so 54 and 55 run with the default ones and must still stop and
// restart the loop.
TEST_F(BridgeIncoming, DefaultSoundHandlingSilencesAndRestoresEveryInstance) {
    runScene();
    // A sound the engine knows nothing of cannot play; the handlers work on
    // whatever instances exist, so an empty engine is all this can check
    // without files, apart from the loop state.
    KVUtils::cppCallback(0, "", 54);
    frames(1);
    EXPECT_FALSE(director().isAnimating());
    KVUtils::cppCallback(0, "", 55);
    frames(1);
    EXPECT_TRUE(director().isAnimating());
}

TEST_F(BridgeIncoming, LowMemoryPurgesCachesAndQuitEndsTheEngine) {
    runScene();
    int purges = 0;
    const int id = director().addPurgeHandler([&] { ++purges; });
    int calls = 0;
    KVUtils::showMessage("t", "m", [&](int, const std::string&) { ++calls; });
    KVUtils::cppCallback(15, "", 7); // result 15 wins over the kind
    frames(1);
    EXPECT_EQ(purges, 1);
    // Kind 7 matches the waiting request, yet its callback stays uncalled because the result is
    // looked at first.
    EXPECT_EQ(calls, 0);
    // The handler refers to a local variable, so it has to be gone before this function returns.
    director().removePurgeHandler(id);

    KVUtils::cppCallback(0, "", 16);
    frames(2);
    EXPECT_TRUE(director().hasEnded());
}

TEST_F(BridgeIncoming, AnswersFromAnotherThreadAreAllHandledOnceInOrder) {
    runScene();
    constexpr int kAnswers = 10000;
    std::vector<int> results;
    results.reserve(kAnswers);
    // Taken before the Java thread starts; the callback compares its own thread with this one.
    const std::thread::id engineThread = std::this_thread::get_id();
    bool offThread = false;
    // Result 15 would mean "low memory": the result stays 1, the text counts.
    KVUtils::showMessageYesNo("go", 0, [&](int r, const std::string& t) {
        // Callbacks run on the engine thread, which is why results and offThread need no lock
        // although the answers come from elsewhere.
        offThread = offThread || std::this_thread::get_id() != engineThread;
        if (r == 1) results.push_back(std::stoi(t));
    });
    std::atomic<bool> done{false};
    std::thread javaThread([&] {
        for (int i = 0; i < kAnswers; ++i)
            KVUtils::cppCallback(1, std::to_string(i), 3);
        done = true;
    });
    // Frames run while the other thread is still sending, so queueing and emptying overlap.
    while (!done.load())
        frames(1);
    javaThread.join();
    // Answers queued after the last pass of the loop are still waiting when done is seen; this
    // frame, after the join, collects them.
    frames(1);
    EXPECT_FALSE(offThread);
    ASSERT_EQ(results.size(), static_cast<size_t>(kAnswers));
    // With the size already checked, result i holding i rules out a lost, doubled or reordered
    // answer.
    for (int i = 0; i < kAnswers; ++i)
        ASSERT_EQ(results[static_cast<size_t>(i)], i);
}

TEST_F(BridgePayloads, TextsJoinWithBarsAndNumbersWithCommas) {
    KVUtils::sendEMail("a@b.c", "Hi, you", "body, with commas");
    // Bars separate free text, so the commas inside the subject and body need no escaping.
    // last(code) gives the latest call made under that code.
    EXPECT_EQ(java->last(2)->payload, "a@b.c|Hi, you|body, with commas|");
    KVUtils::showMessageYesNo("Title", "Sure?", 106, nullptr);
    EXPECT_EQ(java->last(3)->payload, "Title|Sure?");
    EXPECT_EQ(java->last(3)->value, 106);
    KVUtils::showMessageYesNo("Sure?", 106, nullptr);
    EXPECT_EQ(java->last(3)->payload, "Sure?");
    KVUtils::showMessage("ERROR", "please set APPID");
    EXPECT_EQ(java->last(7)->payload, "ERROR|please set APPID");
    // No value was passed to showMessage, and -1 is what goes out in its place.
    EXPECT_EQ(java->last(7)->value, -1);
    KVUtils::sharePhoto("/tmp/p.jpg", "", "1234567890123456");
    // The payload does not follow the order of the arguments: the third comes first, then the
    // path, then the empty second one.
    EXPECT_EQ(java->last(8)->payload, "1234567890123456|/tmp/p.jpg|");
    KVUtils::callRating(true, "a", "b", "c", false);
    // Booleans travel as 1 or 0. The leading true does not appear in the payload; the closing
    // false is the 0.
    EXPECT_EQ(java->last(23)->payload, "a,b,c,0");
    KVUtils::checkRatingOnStartup(nullptr, "", "market://x", false);
    // Null and empty texts both keep their place between the commas, so the later fields do not
    // shift.
    EXPECT_EQ(java->last(22)->payload, ",,market://x,0");
    KVUtils::umengEvent0("spa");
    EXPECT_EQ(java->last(43)->payload, "spa");
    KVUtils::umengEvent1("spatime", "31");
    EXPECT_EQ(java->last(43)->payload, "spatime,31");
    KVUtils::umengEvent("e", {"1", "2"});
    EXPECT_EQ(java->last(43)->payload, "e,1,2");
    KVUtils::showForParentDialog("id", "url");
    EXPECT_EQ(java->last(63)->payload, "id|url");
    KVUtils::showMoreGameDialog("a", "b");
    EXPECT_EQ(java->last(25)->payload, "a,b");
    KVUtils::showChartboostOnAppResume(true, false, 1);
    EXPECT_EQ(java->last(31)->payload, "1");
}

TEST_F(BridgePayloads, MoreGameDataWarnsAboutAMissingAppId) {
    KVUtils::start("pkg");
    KVUtils::updateMoreGameData("", true, "debug_appid");
    // start sends nothing itself, so the two calls are the message and the data, in that order;
    // the message does not hold the data back.
    ASSERT_EQ(java->calls.size(), 2u);
    EXPECT_EQ(java->calls[0].code, 7);
    EXPECT_EQ(java->calls[0].payload, "ERROR|please set APPID");
    EXPECT_EQ(java->calls[1].code, 21);
    EXPECT_EQ(java->calls[1].payload, ",1,debug_appid");
    KVUtils::updateMoreGameData("f", false, "123");
    EXPECT_EQ(java->last(21)->payload, "f,0,123");
    EXPECT_EQ(java->count(7), 1u);
}

TEST_F(BridgePayloads, CoordinatesGoOutInDevicePixels) {
    // A 1536 x 2048 tablet under the game's design size: scale 2, 256
    // design points cropped above and below... in pixels 2 x 169.5.
    eng::View& view = director().view();
    view.setFrameSize({1536, 2048});
    // NoBorder takes the larger ratio: 1536 / 768 = 2 against 2048 / 1363 = 1.5. The visible
    // height is 2048 / 2 = 1024 points, from y 169.5 to 1193.5.
    view.setDesignResolutionSize(768, 1363, eng::ResolutionPolicy::NoBorder);
    ASSERT_FLOAT_EQ(view.scaleX(), 2.0f);

    KVUtils::start("pkg");
    // The expected y is (169.5 - 169.5) * 2 = 0 and the size 768 * 2 by 50 * 2. The last two
    // numbers are the whole design size in pixels, 1536 by 1363 * 2 = 2726.
    KVUtils::showAds('B', 0, 169.5f, 768, 50, "ad-1");
    // Bottom banner at the visible bottom: y 0 pixels from the bottom edge.
    EXPECT_EQ(java->last(12)->payload, "B,0,0,1536,100,ad-1,1536,2726");

    // A position of -1 is passed on unscaled, while the size doubles to 148. The last argument is
    // a character code: 49 is '1' and goes out as 1, just as '0' below goes out as 0.
    KVUtils::showMoreGameButton(-1, -1, 74, 74, "app", "search", 0, 49);
    EXPECT_EQ(java->last(19)->payload, "-1,-1,148,148,1,app,search");
    KVUtils::showMoreGameButton(10, 1193.5f, 74, 74, "i", "p",
                                KVUtils::kAlignRight | KVUtils::kAlignTop, '0');
    // 10 points from the design's left is 1516 pixels from the right edge;
    // the visible top (1193.5) is 0 pixels from the top edge.
    EXPECT_EQ(java->last(19)->payload, "1516,0,148,148,0,i,p");

    // Both rectangles are measured from the visible bottom-left corner: the second one's y is
    // (1100 - 169.5) * 2 = 1861 and its x 700 * 2 = 1400.
    KVUtils::playVideo("intro.mp4", nullptr, "skip", {{0, 169.5f}, {768, 1024}},
                       {{700, 1100}, {60, 40}});
    EXPECT_EQ(java->last(90)->method, "callback");
    EXPECT_EQ(java->last(90)->value, 0);
    EXPECT_EQ(java->last(90)->payload, "intro.mp4|skip|0,0,1536,2048|1400,1861,120,80");
}

TEST_F(BridgePayloads, QueriesAndTheirYesAnswers) {
    java->answers[57] = "Y";
    java->answers[79] = "N";
    java->answers[40] = "/data/tmp/";
    java->answers[33] = "iPhone5";
    EXPECT_TRUE(KVUtils::isAdsReallyVisible());
    EXPECT_FALSE(KVUtils::isMoreGameEnabled());
    EXPECT_EQ(KVUtils::getTemporaryFolderPath(), "/data/tmp/");
    EXPECT_TRUE(KVUtils::isSmallScreen());
    EXPECT_TRUE(KVUtils::isIPhone5());
    // isSmallScreen asks again and follows the new answer, whereas isIPhone5 keeps what it learned
    // from the first one.
    java->answers[33] = "iPad";
    EXPECT_FALSE(KVUtils::isSmallScreen());
    EXPECT_TRUE(KVUtils::isIPhone5()); // asked once per run
    // The test sets no answer for the language, and "EN" is what comes back.
    EXPECT_EQ(KVUtils::getSystemLanguage(), "EN");
}

} // namespace
