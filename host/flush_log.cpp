/*
 * Turns each phase of a store flush into one line of an append-only file. startFlushLog() opens
 * the file and installs the observer that writes the lines, and stopFlushLog() undoes both; they
 * share one descriptor, so one log runs at a time.
 */
#include "host/flush_log.h"

#include "engine/user_defaults.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {
namespace {

int g_flushLogFd = -1;

// Keeps tabs and newlines free as separators. Doubling the backslash tells a real tab (\t) from a
// typed backslash and t (\\t).
void escapeInto(std::string& out, const std::string& text) {
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
}

void writeRecord(const std::string& line) {
    const char* at = line.data();
    size_t left = line.size();
    while (left > 0) {
        // A short write goes on with the rest and an interrupted one is repeated; other errors
        // drop the record silently.
        ssize_t n = ::write(g_flushLogFd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        at += n;
        left -= static_cast<size_t>(n);
    }
}

} // namespace

bool startFlushLog(const std::string& path, std::string& error) {
    stopFlushLog();
    g_flushLogFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (g_flushLogFd < 0) {
        error = "cannot open the flush log \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    using Phase = eng::UserDefaults::FlushPhase;
    eng::UserDefaults::setFlushObserver(
        [](Phase phase, const std::vector<eng::UserDefaults::FlushChange>& changes) {
            std::string line;
            if (phase == Phase::Writing) {
                line = "writing";
                for (const auto& change : changes) {
                    // Length 7 is the bare word "writing", so the first change follows a space and
                    // later ones a tab.
                    line += line.size() == 7 ? ' ' : '\t';
                    escapeInto(line, change.key);
                    if (!change.removed) {
                        line += '=';
                        escapeInto(line, change.value);
                    }
                }
            } else {
                line = phase == Phase::Durable ? "durable" : "failed";
            }
            line += '\n';
            writeRecord(line);
        });
    return true;
}

void stopFlushLog() {
    if (g_flushLogFd < 0) return;
    // The observer goes first, so no flush can reach a closed descriptor.
    eng::UserDefaults::setFlushObserver(nullptr);
    ::close(g_flushLogFd);
    g_flushLogFd = -1;
}

} // namespace host
