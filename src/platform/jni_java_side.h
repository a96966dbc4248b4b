#pragma once
// The Java side over JNI: the static methods of the class "kv/utils/KVUtils"
//   "cpp_actionvoid"          (ILjava/lang/String;)V
//   "cpp_actionvoid_callback" (IILjava/lang/String;)V
//   "cpp_action_retstring"    (ILjava/lang/String;)Ljava/lang/String;
// and its native method "cppcallback" (ILjava/lang/String;I)V, which forwards
// to KVUtils::cppCallback from whatever thread the Java side calls it on.
//
// A class or method that is missing makes its calls no-ops (queries answer
// ""), with one log line when the side is made. An exception thrown by a Java
// method is logged and cleared. Texts cross as real UTF-8 (utf16_text.h).
//
// Wiring it on a device, where the VM is known from JNI_OnLoad:
//
//     KVUtils::registerJniNatives(env);
//     KVUtils::setJavaSide(std::make_shared<KVUtils::JniJavaSide>(vm));
//
// Only built when the JDK's headers were found (KV_HAVE_JNI).
#if KV_HAVE_JNI

#include "platform/java_side.h"

#include <jni.h>

namespace KVUtils {

constexpr const char* kJavaClassPath = "kv/utils/KVUtils";

class JniJavaSide : public JavaSide {
  public:
    // Looks the class and its three methods up through `vm` on the calling
    // thread (attached if it is not), with the class loader of that thread.
    explicit JniJavaSide(JavaVM* vm, const char* classPath = kJavaClassPath);
    ~JniJavaSide() override;
    JniJavaSide(const JniJavaSide&) = delete;
    JniJavaSide& operator=(const JniJavaSide&) = delete;

    void actionVoid(int code, const std::string& payload) override;
    void actionVoidCallback(int code, int value, const std::string& payload) override;
    std::string actionRetString(int code, const std::string& payload) override;

    bool hasClass() const { return class_ != nullptr; }

  private:
    // The calling thread's environment, attaching the thread when needed.
    JNIEnv* env() const;

    JavaVM* vm_;
    jclass class_ = nullptr; // a global reference
    jmethodID actionVoid_ = nullptr;
    jmethodID actionVoidCallback_ = nullptr;
    jmethodID actionRetString_ = nullptr;
};

// Registers the native "cppcallback" of the class; false (with a log line)
// when the class is missing.
bool registerJniNatives(JNIEnv* env, const char* classPath = kJavaClassPath);

// Java's String in UTF-8, and UTF-8 as a new local Java String.
std::string stringFromJava(JNIEnv* env, jstring text);
jstring stringToJava(JNIEnv* env, std::string_view text);

} // namespace KVUtils

// The native method, also exported for the JVM's own look-up by name.
extern "C" JNIEXPORT void JNICALL Java_kv_utils_KVUtils_cppcallback(JNIEnv* env, jclass,
                                                                    jint result, jstring text,
                                                                    jint kind);

#endif // KV_HAVE_JNI
