/*
 * Formats a printf-style message and hands it to the sink, or to standard error when none is set.
 * Formatting happens before the lock is taken. One non-recursive mutex guards both replacing the
 * sink and calling it, so a sink must not log or call setLogSink itself.
 */
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace eng {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

LogSink& sink() {
    static LogSink s;
    return s;
}

const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return "D";
    case LogLevel::Info: return "I";
    case LogLevel::Warning: return "W";
    case LogLevel::Error: return "E";
    }
    return "?";
}

} // namespace

void setLogSink(LogSink newSink) {
    std::lock_guard lock(sinkMutex());
    sink() = std::move(newSink);
}

void logMessage(LogLevel level, const char* tag, const char* format, ...) {
    char small[512];
    std::string text;
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args, so the long path needs its own copy.
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (needed < 0) {
        text = format;
    } else if (static_cast<size_t>(needed) < sizeof small) {
        text.assign(small, static_cast<size_t>(needed));
    } else {
        // The extra byte holds the terminator: a 600-character message is formatted into 601
        // bytes, then cut back to 600.
        text.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(text.data(), text.size(), format, copy);
        text.resize(static_cast<size_t>(needed));
    }
    va_end(copy);

    std::lock_guard lock(sinkMutex());
    if (sink()) {
        sink()(level, tag ? tag : "", text);
    } else {
        std::fprintf(stderr, "%s/%s: %s\n", levelName(level), tag ? tag : "", text.c_str());
    }
}

} // namespace eng
