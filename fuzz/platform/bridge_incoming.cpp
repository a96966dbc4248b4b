// Any bytes as calls from the Java side: a run of records, each a kind byte,
// a result byte, a length byte and that many bytes of text. Every record goes
// through the incoming entry and is handled at the next tick with a callback
// waiting; every text also crosses the UTF-16 conversion both ways, which
// must give valid UTF-8 that converts back to itself.
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "platform/kv_utils.h"
#include "platform/utf16_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The kinds with a meaning of their own, and a request code; other values as given.
int kindOf(uint8_t byte) {
    static const int kinds[] = {3, 7, 16, 54, 55, 56, 76, 90, 94, 95};
    return byte < 200 ? kinds[byte % 10] : byte;
}

void checkUtf(std::string_view text) {
    const std::string once = KVUtils::utf16ToUtf8(KVUtils::utf8ToUtf16(text));
    const std::string twice = KVUtils::utf16ToUtf8(KVUtils::utf8ToUtf16(once));
    if (once != twice) std::abort();
    if (text.size() * 3 < once.size()) std::abort(); // at most U+FFFD per byte
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        eng::setLogSink([](eng::LogLevel, std::string_view, std::string_view) {});
        return true;
    }();
    (void)quiet;
    eng::Director& director = eng::Director::instance();
    director.reset();
    KVUtils::resetBridge();
    director.runWithScene(eng::Scene::create());
    director.advanceFixedFrames(1);

    size_t answers = 0;
    KVUtils::showMessageYesNo("fuzz", 0,
                              [&](int, const std::string& text) { answers += 1 + text.size(); });
    director.eventDispatcher().addCustomEventListener("hnMoreGameEvent", [&](eng::EventCustom* e) {
        answers += std::string_view(static_cast<const char*>(e->userData())).size();
    });

    size_t at = 0;
    while (at + 3 <= size) {
        const int kind = kindOf(data[at]);
        const int result = data[at + 1] % 20;
        const size_t length = std::min<size_t>(data[at + 2], size - at - 3);
        const std::string_view text(reinterpret_cast<const char*>(data + at + 3), length);
        at += 3 + length;
        checkUtf(text);
        KVUtils::cppCallback(result, text, kind);
        if (data[at - 1] & 1) director.advanceFixedFrames(1);
    }
    director.advanceFixedFrames(2);
    if (KVUtils::queuedIncomingCount() != 0) std::abort();
    (void)answers;
    director.reset();
    KVUtils::resetBridge();
    return 0;
}
