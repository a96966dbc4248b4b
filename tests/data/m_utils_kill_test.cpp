// Progress must survive a kill at any moment. A child process plays: it
// collects a star and then ten charm points, over and over, through the
// progression calls, and after each call tells the parent what it now has. It
// is killed at a random moment. No reopen may show fewer stars or charms than
// the child last reported (each call flushes before it returns), nor more than
// the one call in flight, and the charm level must always match the points.
#include "data/m_utils.h"
#include "data/progression_fixture.h"
#include "platform/kv_utils_time.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

namespace {

using progressiontest::ProgressionTest;

struct Report {
    int stars = 0;
    int charms = 0;
    bool charmsNext = false; // the next call adds charms (else a star)
};

[[noreturn]] void playUntilKilled(int out) {
    // The parent closed its store before forking; this process opens its own.
    MUtils::resetAllData();
    MUtils::initAllData();
    Report r{MUtils::s_galaStars, MUtils::s_galaCharms, false};
    for (;;) {
        if (r.charmsNext)
            r.charms = MUtils::refreshCharms(10);
        else
            r.stars = MUtils::refreshStars(1);
        r.charmsNext = !r.charmsNext;
        if (::write(out, &r, sizeof r) != sizeof r) ::_exit(4);
    }
}

TEST_F(ProgressionTest, ProgressSurvivesFiftyKillsWhileStarsAreCollected) {
    KVUtils::seedRandom(20240611);
    Report last; // what the store is known to hold
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        // Room to collect: spend stars down to a random amount (0 to 60).
        const int start = KVUtils::randomInt(61);
        if (MUtils::s_galaStars > start) MUtils::refreshStars(start - MUtils::s_galaStars);
        last.stars = MUtils::s_galaStars;
        last.charmsNext = false;
        eng::UserDefaults::closeInstance(); // no open database crosses the fork

        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            playUntilKilled(fds[1]);
        }
        ::close(fds[1]);
        // Let the child flush at least once, then kill it at a random moment.
        Report r;
        ASSERT_EQ(::read(fds[0], &r, sizeof r), static_cast<ssize_t>(sizeof r));
        last = r;
        ::usleep(static_cast<useconds_t>(KVUtils::randomInt(12000)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        while (::read(fds[0], &r, sizeof r) == sizeof r)
            last = r;
        ::close(fds[0]);

        testsupport::LogCapture log;
        restart();
        EXPECT_TRUE(store().isPersistent());
        EXPECT_FALSE(log.contains("damaged"));
        const int stars = MUtils::s_galaStars;
        const int charms = MUtils::s_galaCharms;
        // As last reported, or one call further (flushed, killed before it
        // could report).
        Report next = last;
        if (last.charmsNext)
            next.charms += 10;
        else
            next.stars = std::min(last.stars + 1, MUtils::kMaxStars);
        const bool asReported = stars == last.stars && charms == last.charms;
        const bool oneAhead = stars == next.stars && charms == next.charms;
        EXPECT_TRUE(asReported || oneAhead) << stars << " stars, " << charms << " charms after "
                                            << last.stars << ", " << last.charms;
        EXPECT_GE(stars, last.stars);
        EXPECT_EQ(MUtils::s_galaCharmsLevel, MUtils::charmLevelFor(charms)) << charms;
        last = {stars, charms, false};
    }
}

} // namespace
