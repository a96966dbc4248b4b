package kv.utils;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;

/**
 * The Java side the bridge tests talk to. It writes down every call the
 * library makes, answers queries from a table the test fills, and answers
 * through the native cppcallback, from the calling thread or a thread of its
 * own.
 */
public final class KVUtils {
    private KVUtils() {}

    /** One call from the library. */
    private static final class Call {
        final String method;
        final int code;
        final int value;
        final String payload;

        Call(String method, int code, int value, String payload) {
            this.method = method;
            this.code = code;
            this.value = value;
            this.payload = payload;
        }
    }

    private static final List<Call> calls = new ArrayList<>();
    private static final Map<Integer, String> answers = new ConcurrentHashMap<>();
    private static volatile Thread answerThread;

    // ---- what the library calls -------------------------------------------------

    public static void cpp_actionvoid(int code, String payload) {
        record("void", code, 0, payload);
    }

    public static void cpp_actionvoid_callback(int code, int value, String payload) {
        record("callback", code, value, payload);
    }

    public static String cpp_action_retstring(int code, String payload) {
        record("query", code, 0, payload);
        return answers.getOrDefault(code, "");
    }

    /** The library's incoming entry. */
    public static native void cppcallback(int result, String text, int kind);

    // ---- what the tests call ----------------------------------------------------

    public static synchronized int callCount() {
        return calls.size();
    }

    public static synchronized String callMethod(int i) {
        return calls.get(i).method;
    }

    public static synchronized int callCode(int i) {
        return calls.get(i).code;
    }

    public static synchronized int callValue(int i) {
        return calls.get(i).value;
    }

    public static synchronized String callPayload(int i) {
        return calls.get(i).payload;
    }

    public static synchronized void clear() {
        calls.clear();
        answers.clear();
    }

    public static void setAnswer(int code, String answer) {
        answers.put(code, answer);
    }

    /** Answers now, on the calling thread. */
    public static void answer(int result, String text, int kind) {
        cppcallback(result, text, kind);
    }

    /** Starts a thread that sends `count` answers: result 1, the text of the index, `kind`. */
    public static void startAnswering(int count, int kind) {
        Thread thread = new Thread(() -> {
            for (int i = 0; i < count; i++) cppcallback(1, Integer.toString(i), kind);
        }, "java-side-answers");
        answerThread = thread;
        thread.start();
    }

    /** True once the answering thread has sent everything and ended. */
    public static boolean answeringDone() throws InterruptedException {
        Thread thread = answerThread;
        if (thread == null) return true;
        if (thread.isAlive()) return false;
        thread.join();
        return true;
    }

    private static synchronized void record(String method, int code, int value, String payload) {
        calls.add(new Call(method, code, value, payload));
    }
}
