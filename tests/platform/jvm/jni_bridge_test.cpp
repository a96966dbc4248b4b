// The bridge over JNI against the Java side of java/kv/utils/KVUtils.java, in
// a JVM started once in this process.
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/scene.h"
#include "platform/jni_java_side.h"
#include "platform/kv_utils.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>
#include <jni.h>

#include <cstdarg>
#include <string>
#include <vector>

namespace {

// The static is filled by one run of the lambda, so every test shares a single JVM, and a failed
// creation is remembered as null and not tried again. The native methods are registered before the
// pointer is handed out, so Java can call back into the bridge as soon as a test uses it.
JavaVM* startJvm() {
    static JavaVM* vm = [] {
        std::string classPath = std::string("-Djava.class.path=") + KV_JAVA_CLASSES;
        JavaVMOption options[] = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr}, // JNI misuse is fatal
            {const_cast<char*>("-Xint"), nullptr},       // no compiled code: few signals
            {const_cast<char*>("-Xrs"), nullptr},        // the process keeps its own signals
            {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
            {const_cast<char*>("-Xmx64m"), nullptr},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = sizeof options / sizeof options[0];
        args.options = options;
        // With JNI_FALSE, one option the JVM does not know makes the creation fail and startJvm()
        // return null.
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* made = nullptr;
        void* env = nullptr;
        if (JNI_CreateJavaVM(&made, &env, &args) != JNI_OK) return static_cast<JavaVM*>(nullptr);
        KVUtils::registerJniNatives(static_cast<JNIEnv*>(env));
        return made;
    }();
    return vm;
}

// JNI_CreateJavaVM attaches the thread that calls it, so GetEnv finds an environment there. On a
// thread that is not attached it leaves e null.
JNIEnv* env() {
    void* e = nullptr;
    startJvm()->GetEnv(&e, JNI_VERSION_1_8);
    return static_cast<JNIEnv*>(e);
}

// The test class's static helpers.
class TestClass {
  public:
    TestClass() {
        jclass local = env()->FindClass("kv/utils/KVUtils");
        // FindClass gives a local reference, while cls_ is used across many later calls, so it is
        // promoted to a global one that the destructor releases.
        cls_ = static_cast<jclass>(env()->NewGlobalRef(local));
        env()->DeleteLocalRef(local);
    }
    ~TestClass() { env()->DeleteGlobalRef(cls_); }

    // The arguments after the signature go to JNI unconverted and unchecked, so their types must
    // match it: "(ILjava/lang/String;)V" needs an int and then a jstring.
    void callVoid(const char* name, const char* signature, ...) {
        va_list args;
        va_start(args, signature);
        env()->CallStaticVoidMethodV(cls_, method(name, signature), args);
        va_end(args);
        check();
    }
    int callInt(const char* name, const char* signature, ...) {
        va_list args;
        va_start(args, signature);
        const jint v = env()->CallStaticIntMethodV(cls_, method(name, signature), args);
        va_end(args);
        check();
        return v;
    }
    bool callBool(const char* name, const char* signature) {
        const jboolean v = env()->CallStaticBooleanMethod(cls_, method(name, signature));
        check();
        return v == JNI_TRUE;
    }
    std::string callString(const char* name, const char* signature, int i) {
        auto s = static_cast<jstring>(
            env()->CallStaticObjectMethod(cls_, method(name, signature), static_cast<jint>(i)));
        check();
        std::string out = KVUtils::stringFromJava(env(), s);
        // The test thread does not return to a Java caller that would free local references, so
        // each one is dropped by hand; calls() makes two per entry.
        env()->DeleteLocalRef(s);
        return out;
    }

    struct Call {
        std::string method;
        int code;
        int value;
        std::string payload;
    };
    // Copies the Java side's record into C++ values, asking for the count and then for four fields
    // per entry. Reading does not empty the record: a later read still finds the earlier calls at
    // their old indices.
    std::vector<Call> calls() {
        std::vector<Call> out;
        const int n = callInt("callCount", "()I");
        for (int i = 0; i < n; ++i)
            out.push_back({callString("callMethod", "(I)Ljava/lang/String;", i),
                           callInt("callCode", "(I)I", i), callInt("callValue", "(I)I", i),
                           callString("callPayload", "(I)Ljava/lang/String;", i)});
        return out;
    }
    void setAnswer(int code, const std::string& answer) {
        jstring s = KVUtils::stringToJava(env(), answer);
        callVoid("setAnswer", "(ILjava/lang/String;)V", code, s);
        env()->DeleteLocalRef(s);
    }
    // Plays the Java side answering, from the calling thread. The text is only queued by this;
    // callbacks and events follow at the next frame.
    void answer(int result, const std::string& text, int kind) {
        jstring s = KVUtils::stringToJava(env(), text);
        callVoid("answer", "(ILjava/lang/String;I)V", result, s, kind);
        env()->DeleteLocalRef(s);
    }

  private:
    jmethodID method(const char* name, const char* signature) {
        return env()->GetStaticMethodID(cls_, name, signature);
    }
    // Most JNI calls are not allowed while an exception is pending, so it is printed and cleared.
    // ADD_FAILURE marks the test failed but lets it run on.
    void check() {
        if (env()->ExceptionCheck()) {
            env()->ExceptionDescribe();
            env()->ExceptionClear();
            ADD_FAILURE() << "the test class threw";
        }
    }
    jclass cls_;
};

class JniBridge : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(startJvm(), nullptr) << "no JVM";
        eng::Clock::instance().reset();
        director().reset();
        KVUtils::resetBridge();
        // The JVM and its static record outlive each test. Without this, calls from the test
        // before would shift the indices the tests compare.
        java.callVoid("clear", "()V");
        KVUtils::setJavaSide(std::make_shared<KVUtils::JniJavaSide>(startJvm()));
    }
    void TearDown() override {
        KVUtils::setJavaSide(nullptr);
        KVUtils::resetBridge();
        director().reset();
    }
    static eng::Director& director() { return eng::Director::instance(); }
    static void frames(int n = 1) { director().advanceFixedFrames(n); }
    // Tests that wait for answers need this first, since the answers are handled on the director's
    // ticks.
    void runScene() {
        director().runWithScene(eng::Scene::create());
        frames(1);
    }

    TestClass java;
};

TEST_F(JniBridge, EachPrimitiveReachesItsMethodWithItsArguments) {
    KVUtils::callaction_void(14, nullptr);
    KVUtils::showMessageYesNo("Title", "Sure?", 106, nullptr);
    // The answer must be in place before the query for the same code, 78. The query is recorded
    // too, which makes it the third call.
    java.setAnswer(78, "Google");
    EXPECT_EQ(KVUtils::getPlatformStoreName(), "Google");
    const auto calls = java.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].method, "void");
    EXPECT_EQ(calls[0].code, 14);
    EXPECT_EQ(calls[0].payload, "");
    EXPECT_EQ(calls[1].method, "callback");
    EXPECT_EQ(calls[1].code, 3);
    EXPECT_EQ(calls[1].value, 106);
    EXPECT_EQ(calls[1].payload, "Title|Sure?");
    EXPECT_EQ(calls[2].method, "query");
    EXPECT_EQ(calls[2].code, 78);
}

TEST_F(JniBridge, PayloadFormsAsTheJavaSideReceivesThem) {
    KVUtils::sendEMail("a@b.c", "Hi, you", "body");
    KVUtils::sharePhoto("/tmp/p.jpg", "", "1234567890123456");
    KVUtils::umengEvent1("spatime", "31");
    KVUtils::callRating(false, "", "", "market://x", true);
    const auto calls = java.calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].code, 2);
    // The comma in the subject survives because this form separates its fields with bars. The
    // forms below use commas.
    EXPECT_EQ(calls[0].payload, "a@b.c|Hi, you|body|");
    EXPECT_EQ(calls[1].code, 8);
    // The third argument comes first, and the empty second one leaves nothing after the last bar.
    EXPECT_EQ(calls[1].payload, "1234567890123456|/tmp/p.jpg|");
    EXPECT_EQ(calls[2].code, 43);
    EXPECT_EQ(calls[2].payload, "spatime,31");
    EXPECT_EQ(calls[3].code, 22);
    // Empty texts keep their places, hence the two leading commas, and the final true is sent as
    // 1.
    EXPECT_EQ(calls[3].payload, ",,market://x,1");
}

TEST_F(JniBridge, TextsCrossAsRealUtf8BothWays) {
    // Outside the basic plane, where Java's modified UTF-8 differs, and a NUL.
    const std::string text =
        "caf\xC3\xA9 \xF0\x9F\x92\x85 \xE8\x88\x9E" + std::string(1, '\0') + "!";
    KVUtils::openURL(text);
    java.setAnswer(40, text);
    EXPECT_EQ(KVUtils::getTemporaryFolderPath(), text);
    EXPECT_EQ(java.calls().at(0).payload, text);
    // A malformed byte is replaced, not handed to the JVM.
    KVUtils::openURL("a\xFF"
                     "b");
    // Index 2, because the folder query above took index 1. The literals are split so that the b
    // is not read as part of the hex escape.
    EXPECT_EQ(java.calls().at(2).payload, "a\xEF\xBF\xBD"
                                          "b");
}

TEST_F(JniBridge, AMissingClassOrMethodMakesCallsNoOps) {
    testsupport::LogCapture log;
    // java.lang.Object has none of the three methods.
    KVUtils::setJavaSide(std::make_shared<KVUtils::JniJavaSide>(startJvm(), "java/lang/Object"));
    KVUtils::openURL("x");
    KVUtils::showMessage("t", "m");
    EXPECT_EQ(KVUtils::callaction_retstr(33, "x"), "");
    EXPECT_TRUE(log.contains("cpp_action_retstring"));
    KVUtils::setJavaSide(std::make_shared<KVUtils::JniJavaSide>(startJvm(), "no/such/Class"));
    KVUtils::openURL("x");
    EXPECT_EQ(KVUtils::getDeviceType(), "");
    EXPECT_TRUE(log.contains("no/such/Class"));
    // The record is read through the helper's own class reference, so it still works while the
    // bridge points at a class that does not exist.
    EXPECT_TRUE(java.calls().empty());
}

TEST_F(JniBridge, AnswersThroughTheNativeMethodReachThePendingCallbackAtTheNextTick) {
    runScene();
    std::vector<std::string> got;
    KVUtils::showMessageYesNo("first?", 106,
                              [&](int, const std::string& t) { got.push_back("first " + t); });
    KVUtils::showMessageYesNo("second?", 106, [&](int r, const std::string& t) {
        got.push_back("second " + std::to_string(r) + " " + t);
    });
    // Both dialogs are pending with the same number, yet the one answer goes to the later callback
    // and the first is never called.
    java.answer(1, "Y\xF0\x9F\x91\x8D", 3);
    EXPECT_TRUE(got.empty());
    frames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"second 1 Y\xF0\x9F\x91\x8D"}));

    std::vector<std::string> events;
    director().eventDispatcher().addCustomEventListener(
        "hnMoreGameEvent",
        [&](eng::EventCustom* e) { events.push_back(static_cast<const char*>(e->userData())); });
    java.answer(0, "hnMoreGameEvent,close", 56);
    // Without a comma there is no argument to pass on, and no second event reaches the listener.
    java.answer(0, "hnMoreGameEvent", 56);
    frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"close"}));
}

TEST_F(JniBridge, TenThousandAnswersFromAJavaThreadAreHandledOnceInOrder) {
    runScene();
    constexpr int kAnswers = 10000;
    std::vector<int> order;
    order.reserve(kAnswers);
    // One callback takes all ten thousand answers, so an answer does not use it up. It runs inside
    // frames() on this thread, so order needs no lock.
    KVUtils::showMessageYesNo("go", 0, [&](int r, const std::string& t) {
        if (r == 1) order.push_back(std::stoi(t));
    });
    java.callVoid("startAnswering", "(II)V", kAnswers, 3);
    int ticks = 0;
    // Frames run while the Java thread is still answering, so the queue is filled and drained at
    // the same time.
    while (!java.callBool("answeringDone", "()Z")) {
        frames(1);
        ++ticks;
    }
    // Answers may arrive after the loop's last frame but before the done check, so one more tick
    // collects them.
    frames(1);
    ASSERT_EQ(order.size(), static_cast<size_t>(kAnswers));
    // With the size already checked, each value equal to its index rules out lost, repeated and
    // swapped answers.
    for (int i = 0; i < kAnswers; ++i)
        ASSERT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_EQ(KVUtils::queuedIncomingCount(), 0u);
    RecordProperty("ticks", ticks);
}

} // namespace
