#pragma once
// Collects what is logged while it lives, so a test can assert on log lines.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"

namespace testsupport {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every line so far as "tag: message".
    std::vector<std::string> lines() const;
    // True when some line holds the text.
    bool contains(std::string_view text) const;
    size_t count(std::string_view text) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace testsupport
