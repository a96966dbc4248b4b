/*
 * Carries the library's actions and queries to static Java methods over JNI, and Java's answers
 * back to KVUtils::cppCallback. The constructor looks up the class and method IDs once; each call
 * then tests its ID, gets the calling thread's environment, converts the payload, calls Java and
 * clears any exception. A failed lookup leaves the ID null, which is what turns the matching call
 * into a no-op.
 */
#include "platform/jni_java_side.h"

#if KV_HAVE_JNI

#include "engine/log.h"
#include "platform/utf16_text.h"

namespace KVUtils {

namespace {

const char* kTag = "KVUtils";

// Clears a pending Java exception; true when there was one.
bool clearException(JNIEnv* env, const char* where) {
    // Few JNI functions may be called while an exception is pending, so this has to run straight
    // after a Java call and before further work with its result.
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    ENG_WARN(kTag, "%s: %s", where, "the Java side threw an exception");
    return true;
}

jmethodID staticMethod(JNIEnv* env, jclass cls, const char* name, const char* signature) {
    jmethodID id = env->GetStaticMethodID(cls, name, signature);
    if (!id) {
        // The constructor makes three lookups in a row, and a pending error would make the next
        // one illegal.
        env->ExceptionClear(); // NoSuchMethodError
        ENG_WARN(kTag, "%s: the Java side has no %s%s; its calls do nothing", "JniJavaSide", name,
                 signature);
    }
    return id;
}

} // namespace

// Reads UTF-16 units because JNI's own UTF functions use a modified UTF-8, which encodes
// characters above U+FFFF as two surrogates. A null string becomes an empty one.
std::string stringFromJava(JNIEnv* env, jstring text) {
    if (!text) return {};
    const jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<size_t>(length), u'\0');
    if (length > 0) env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    return utf16ToUtf8(units);
}

// The result is a local reference that the caller has to delete. The length is passed explicitly,
// so the text needs no terminator.
jstring stringToJava(JNIEnv* env, std::string_view text) {
    const std::u16string units = utf8ToUtf16(text);
    return env->NewString(reinterpret_cast<const jchar*>(units.data()),
                          static_cast<jsize>(units.size()));
}

JniJavaSide::JniJavaSide(JavaVM* vm, const char* classPath) : vm_(vm) {
    JNIEnv* e = env();
    if (!e) return;
    // On a thread attached from native code, FindClass uses the system class loader, which on
    // Android does not find application classes; construct this on a thread that came from Java or
    // in JNI_OnLoad.
    jclass local = e->FindClass(classPath);
    if (!local) {
        e->ExceptionClear(); // NoClassDefFoundError
        ENG_WARN(kTag, "%s: no Java class %s; every call does nothing", "JniJavaSide", classPath);
        return;
    }
    // A local reference is valid only on this thread and until the native call returns. The global
    // one lasts, and keeps the class loaded so that the method IDs stay valid.
    class_ = static_cast<jclass>(e->NewGlobalRef(local));
    e->DeleteLocalRef(local);
    actionVoid_ = staticMethod(e, class_, "cpp_actionvoid", "(ILjava/lang/String;)V");
    actionVoidCallback_ =
        staticMethod(e, class_, "cpp_actionvoid_callback", "(IILjava/lang/String;)V");
    actionRetString_ =
        staticMethod(e, class_, "cpp_action_retstring", "(ILjava/lang/String;)Ljava/lang/String;");
}

JniJavaSide::~JniJavaSide() {
    if (!class_) return;
    if (JNIEnv* e = env()) e->DeleteGlobalRef(class_);
}

// A JNIEnv belongs to a single thread, so it is fetched for each call and not stored.
JNIEnv* JniJavaSide::env() const {
    if (!vm_) return nullptr;
    void* e = nullptr;
    const jint got = vm_->GetEnv(&e, JNI_VERSION_1_6);
    if (got == JNI_OK) return static_cast<JNIEnv*>(e);
    if (got == JNI_EDETACHED && vm_->AttachCurrentThread(&e, nullptr) == JNI_OK)
        return static_cast<JNIEnv*>(e);
    ENG_ERROR(kTag, "%s: %s", "JniJavaSide", "this thread cannot reach the JVM");
    return nullptr;
}

void JniJavaSide::actionVoid(int code, const std::string& payload) {
    if (!actionVoid_) return;
    JNIEnv* e = env();
    if (!e) return;
    jstring text = stringToJava(e, payload);
    e->CallStaticVoidMethod(class_, actionVoid_, static_cast<jint>(code), text);
    clearException(e, "cpp_actionvoid");
    // A natively attached thread has no return to Java that would free local references, so
    // without this they would pile up call after call.
    e->DeleteLocalRef(text);
}

void JniJavaSide::actionVoidCallback(int code, int value, const std::string& payload) {
    if (!actionVoidCallback_) return;
    JNIEnv* e = env();
    if (!e) return;
    jstring text = stringToJava(e, payload);
    e->CallStaticVoidMethod(class_, actionVoidCallback_, static_cast<jint>(code),
                            static_cast<jint>(value), text);
    clearException(e, "cpp_actionvoid_callback");
    e->DeleteLocalRef(text);
}

std::string JniJavaSide::actionRetString(int code, const std::string& payload) {
    if (!actionRetString_) return {};
    JNIEnv* e = env();
    if (!e) return {};
    jstring text = stringToJava(e, payload);
    auto answer = static_cast<jstring>(
        e->CallStaticObjectMethod(class_, actionRetString_, static_cast<jint>(code), text));
    // DeleteLocalRef is among the calls allowed with an exception pending. The answer is not
    // usable after an exception, so the check comes before it is read.
    e->DeleteLocalRef(text);
    if (clearException(e, "cpp_action_retstring")) return {};
    std::string out = stringFromJava(e, answer);
    if (answer) e->DeleteLocalRef(answer);
    return out;
}

bool registerJniNatives(JNIEnv* env, const char* classPath) {
    jclass cls = env->FindClass(classPath);
    if (!cls) {
        env->ExceptionClear();
        ENG_WARN(kTag, "%s: no Java class %s", "registerJniNatives", classPath);
        return false;
    }
    JNINativeMethod method{const_cast<char*>("cppcallback"),
                           const_cast<char*>("(ILjava/lang/String;I)V"),
                           reinterpret_cast<void*>(&Java_kv_utils_KVUtils_cppcallback)};
    // Binding fails when the class does not declare a native method with this exact name and
    // signature; the error left pending is cleared below.
    const bool ok = env->RegisterNatives(cls, &method, 1) == JNI_OK;
    if (!ok) {
        env->ExceptionClear();
        ENG_WARN(kTag, "%s: %s has no native cppcallback(int, String, int)", "registerJniNatives",
                 classPath);
    }
    env->DeleteLocalRef(cls);
    return ok;
}

} // namespace KVUtils

extern "C" JNIEXPORT void JNICALL Java_kv_utils_KVUtils_cppcallback(JNIEnv* env, jclass,
                                                                    jint result, jstring text,
                                                                    jint kind) {
    // The temporary string lives until the call returns, which is enough because cppCallback
    // copies the text.
    KVUtils::cppCallback(static_cast<int>(result), KVUtils::stringFromJava(env, text),
                         static_cast<int>(kind));
}

#endif // KV_HAVE_JNI
