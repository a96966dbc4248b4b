#pragma once
// Logging under a tag with a printf-style format. Lines go to standard error
// unless a sink is installed (tests install one to read what was logged).
#include <functional>
#include <string_view>

namespace eng {

enum class LogLevel { Debug, Info, Warning, Error };

using LogSink = std::function<void(LogLevel level, std::string_view tag, std::string_view message)>;

// Replaces the sink; an empty function restores standard error. Thread-safe.
void setLogSink(LogSink sink);

void logMessage(LogLevel level, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

#define ENG_LOG(tag, ...) ::eng::logMessage(::eng::LogLevel::Info, tag, __VA_ARGS__)
#define ENG_WARN(tag, ...) ::eng::logMessage(::eng::LogLevel::Warning, tag, __VA_ARGS__)
#define ENG_ERROR(tag, ...) ::eng::logMessage(::eng::LogLevel::Error, tag, __VA_ARGS__)

} // namespace eng
