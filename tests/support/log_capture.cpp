/*
 * Puts itself in as the engine's log sink and keeps each message as one string. The sink and the
 * readers share one mutex, so lines may arrive from another thread while a test reads.
 */
#include "support/log_capture.h"

namespace testsupport {

LogCapture::LogCapture() {
    eng::setLogSink([this](eng::LogLevel, std::string_view tag, std::string_view message) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::string(tag) + ": " + std::string(message));
    });
}

LogCapture::~LogCapture() { eng::setLogSink({}); }

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

// Must not lock here: count takes mutex_, which is not recursive.
bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

size_t LogCapture::count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& line : lines_)
        if (line.find(text) != std::string::npos)
            ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

} // namespace testsupport
