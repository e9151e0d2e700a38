// The tray icon's retries when the notification area refuses it (early in a logon), and
// the one time a hidden window comes out because it has no icon. Wine's notification
// area takes icons at once, so the schedule is driven here on a fake clock the way the
// host drives it: a try when the delay has passed, the window check before the next delay.
#include "app/TrayRetry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Tries {
    std::vector<double> tries; // seconds after start-up
    std::vector<double> shown; // when the window was brought out
};

// From start-up to endS, with the notification area refusing every add until acceptS and
// the window visible from the start or not.
Tries Drive(double endS, double acceptS, bool visible) {
    TrayRetry retry;
    Tries run;
    double now = 0.0;
    retry.Started(now);
    for (;;) {
        if (now >= acceptS * 1000.0) {
            retry.Succeeded();
            return run;
        }
        if (retry.ShowWindowNow(now, visible)) {
            run.shown.push_back(now / 1000.0);
            visible = true;
        }
        now += retry.Failed(now);
        if (now > endS * 1000.0) return run;
        run.tries.push_back(now / 1000.0);
    }
}

TEST(TrayRetry, RefusedIconIsTriedEveryTwoSecondsThenEveryThirty) {
    const Tries run = Drive(300.0, 1e9, true);
    std::vector<double> expected;
    for (double t = 2.0; t <= 120.0; t += 2.0) expected.push_back(t);
    for (double t = 150.0; t <= 300.0; t += 30.0) expected.push_back(t);
    EXPECT_EQ(run.tries, expected);
    // Once the notification area takes the icon, no more tries.
    EXPECT_EQ(Drive(300.0, 7.0, true).tries, (std::vector<double>{2.0, 4.0, 6.0, 8.0}));
}

TEST(TrayRetry, FailureLaterInTheRunStartsTheFastTriesAgain) {
    TrayRetry retry;
    retry.Started(0.0);
    retry.Succeeded();
    // Explorer restarts an hour later and refuses the re-add for a while.
    const double since = 3600000.0;
    EXPECT_EQ(retry.Failed(since), TrayRetry::kFastPeriodMs);
    EXPECT_EQ(retry.Failed(since + 118000.0), TrayRetry::kFastPeriodMs);
    EXPECT_EQ(retry.Failed(since + 120000.0), TrayRetry::kSlowPeriodMs);
    retry.Succeeded();
    EXPECT_EQ(retry.Failed(since + 500000.0), TrayRetry::kFastPeriodMs);
    // An icon that was there at start-up never brings a hidden window out.
    EXPECT_FALSE(retry.ShowWindowNow(since + 600000.0, false));
}

TEST(TrayRetry, HiddenWindowWithoutAnIconComesOutOnceAfterAMinute) {
    struct Case {
        const char* what;
        double acceptS;
        bool visible;
        std::vector<double> shown;
    };
    const Case cases[] = {
        {"never added, hidden: shown at the minute, once", 1e9, false, {60.0}},
        {"never added, already visible: nothing to do", 1e9, true, {}},
        {"added after 30 s: stays hidden", 30.0, false, {}},
        {"added at 61 s: shown at the minute", 61.0, false, {60.0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Drive(600.0, c.acceptS, c.visible).shown, c.shown) << c.what;

    // A failure that comes just before the minute waits only until it.
    TrayRetry retry;
    retry.Started(0.0);
    EXPECT_EQ(retry.Failed(59000.0), 1000.0);
    EXPECT_FALSE(retry.ShowWindowNow(59999.0, false));
    EXPECT_TRUE(retry.ShowWindowNow(60000.0, false));
    EXPECT_FALSE(retry.ShowWindowNow(62000.0, false)); // the user may hide it again
}

} // namespace
