// Sleep(1) statistics, the helper process's protocol, and the reading of the effect check.
#include "core/effect/EffectCheck.h"
#include "core/effect/SleepProbe.h"
#include "core/effect/SleepStats.h"
#include "core/text/TextConvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

// Builds the aggregate in the field order count, mean, deviation, p99, maximum, which the tests
// read back by name.
Core::SleepStats Stats(std::uint32_t count, double mean, double sd, double p99, double max) {
    return Core::SleepStats{count, mean, sd, p99, max};
}

TEST(SleepStats, MeanPopulationDeviationNearestRankPercentileAndMaximum) {
    std::vector<double> none;
    // An empty input must give a zero count, mean and p99.
    const Core::SleepStats empty = Core::SummarizeSleeps(none);
    EXPECT_EQ(empty.count, 0u);
    EXPECT_EQ(empty.meanMs, 0.0);
    EXPECT_EQ(empty.p99Ms, 0.0);

    // The samples are out of order, so a p99 and maximum of 2.0 show ranking: ceil(0.99 × 2) = 2
    // picks the second smallest.
    std::vector<double> two{2.0, 1.0};
    const Core::SleepStats s2 = Core::SummarizeSleeps(two);
    EXPECT_EQ(s2.count, 2u);
    EXPECT_DOUBLE_EQ(s2.meanMs, 1.5);
    EXPECT_DOUBLE_EQ(s2.sdMs, 0.5); // population form: not 0.7071
    EXPECT_EQ(s2.p99Ms, 2.0);
    EXPECT_EQ(s2.maxMs, 2.0);

    // Nearest rank: the ceil(0.99 n)-th smallest sample. Samples are 1..n shuffled, so
    // the rank is the value itself.
    const struct {
        std::size_t n;
        double p99;
    } ranks[] = {
        {1, 1}, {10, 10}, {99, 99}, {100, 99}, {101, 100}, {200, 198}, {1000, 990}, {1001, 991},
    };
    // Worked ranks: n = 100 gives ceil(99) = 99, n = 101 gives ceil(99.99) = 100, n = 1001 gives
    // ceil(990.99) = 991. The reversal checks that samples are ranked, not read in input order.
    for (const auto& c : ranks) {
        std::vector<double> samples(c.n);
        std::iota(samples.begin(), samples.end(), 1.0);
        std::reverse(samples.begin(), samples.end());
        EXPECT_EQ(Core::SummarizeSleeps(samples).p99Ms, c.p99) << c.n;
    }

    std::vector<double> spike(99, 1.0);
    spike.push_back(15.6); // one sleep in a hundred misses: p99 stays, the maximum shows it
    const Core::SleepStats s = Core::SummarizeSleeps(spike);
    EXPECT_EQ(s.p99Ms, 1.0);
    EXPECT_EQ(s.maxMs, 15.6);
    // The mean is (99 × 1.0 + 15.6) / 100 = 1.146, while the 99th smallest of 100 samples is still
    // 1.0.
    EXPECT_NEAR(s.meanMs, 1.146, 1e-9);
}

TEST(SleepStats, MeasuresRealSleepsAndStopsWhenCancelled) {
    const Core::SleepStats real = Core::MeasureSleeps(5);
    EXPECT_EQ(real.count, 5u);
    EXPECT_GT(real.meanMs, 0.5); // a 1 ms sleep never returns at once
    EXPECT_LE(real.p99Ms, real.maxMs);

    int polls = 0;
    // The predicate first returns true on its fourth call, and the measurement must stop with 3
    // samples instead of taking all 100.
    const Core::SleepStats cut = Core::MeasureSleeps(100, [&polls] { return ++polls > 3; });
    EXPECT_EQ(cut.count, 3u);
}

TEST(SleepProbe, OnlyAFirstWordStartingWithTheSwitchIsTheProbeMode) {
    const struct {
        const wchar_t* line;
        bool probe;
        std::uint32_t count;
    } cases[] = {
        {L"", false, 0},
        {L"--minimized", false, 0},
        {L"--minimized --sleep-probe=5", false, 0}, // a normal start stays a normal start
        {L"--sleep-probe=200", true, 200},
        {L"  --sleep-probe=7  ", true, 7},
        {L"--sleep-probe=100000", true, 100000},
        {L"--sleep-probe=100001", true, 0},
        {L"--sleep-probe=0", true, 0},
        {L"--sleep-probe=-5", true, 0},
        {L"--sleep-probe=12x", true, 0},
        {L"--sleep-probe=99999999999", true, 0},
        {L"--sleep-probe", true, 0},
        {L"--sleep-probes=5", true, 0},
        {L"--SLEEP-PROBE=5", false, 0},
    };
    // Probe mode depends only on a first word, after leading spaces, that starts with
    // "--sleep-probe", matched case-sensitively. A missing, zero, negative, non-numeric or
    // over-100000 count still means probe mode, but with count 0.
    for (const auto& c : cases) {
        const Core::ProbeArguments args = Core::ParseProbeArguments(c.line);
        EXPECT_EQ(args.probeMode, c.probe) << Core::WideToUtf8(c.line);
        EXPECT_EQ(args.count, c.count) << Core::WideToUtf8(c.line);
    }
    // SleepProbeArguments must build a line that ParseProbeArguments reads back to the same count.
    EXPECT_EQ(Core::SleepProbeArguments(50), L"--sleep-probe=50");
    EXPECT_EQ(Core::ParseProbeArguments(Core::SleepProbeArguments(50)).count, 50u);

    // A line that is not a probe yields no exit code; a probe line with an unreadable count yields
    // 2, the code SleepProbeRunTest expects from the real helper.
    EXPECT_EQ(Core::RunSleepProbeMode(L"--minimized"), std::nullopt);
    EXPECT_EQ(Core::RunSleepProbeMode(L"--sleep-probe=abc"), 2);
}

TEST(SleepProbe, LineRoundTripsAndBadAnswersAreRejected) {
    const Core::SleepStats sent = Stats(200, 1.0423, 0.0518, 1.9, 2.25);
    const std::string line = Core::FormatProbeLine(sent);
    EXPECT_EQ(line.back(), '\n');
    // find('\n') must equal size - 1, so the newline is both the only one and the last character.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
    const auto back = Core::ParseProbeLine(line);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->count, 200u);
    EXPECT_EQ(back->meanMs, sent.meanMs);
    EXPECT_EQ(back->sdMs, sent.sdMs);
    EXPECT_EQ(back->p99Ms, sent.p99Ms);
    EXPECT_EQ(back->maxMs, sent.maxMs);
    // Replacing the final \n with \r\n and adding trailing text must still parse, so only the
    // first line is read and a carriage return is accepted.
    EXPECT_TRUE(Core::ParseProbeLine(line.substr(0, line.size() - 1) + "\r\nnoise after the line"));

    // Each entry breaks one rule: not an object, a missing field, a count of zero or not whole, a
    // negative or non-numeric value, a mean or p99 above the maximum, a leading empty line, or a
    // number too large for a double.
    const char* bad[] = {
        "",
        "not json",
        "[1,2]",
        R"({"count":200,"meanMs":1.0,"sdMs":0.1,"p99Ms":1.5})",            // no maximum
        R"({"count":0,"meanMs":1.0,"sdMs":0.1,"p99Ms":1.5,"maxMs":2})",    // no samples
        R"({"count":2.5,"meanMs":1.0,"sdMs":0.1,"p99Ms":1.5,"maxMs":2})",  // half a sample
        R"({"count":200,"meanMs":-1.0,"sdMs":0.1,"p99Ms":1.5,"maxMs":2})", // negative
        R"({"count":200,"meanMs":"1","sdMs":0.1,"p99Ms":1.5,"maxMs":2})",  // a string
        R"({"count":200,"meanMs":3.0,"sdMs":0.1,"p99Ms":1.5,"maxMs":2})",  // mean above max
        R"({"count":200,"meanMs":1.0,"sdMs":0.1,"p99Ms":2.5,"maxMs":2})",  // p99 above max
        "\n"
        R"({"count":200,"meanMs":1.0,"sdMs":0.1,"p99Ms":1.5,"maxMs":2})",     // not the first line
        R"({"count":200,"meanMs":1.0,"sdMs":0.1,"p99Ms":1.5,"maxMs":1e400})", // overflow
    };
    for (const char* text : bad)
        EXPECT_FALSE(Core::ParseProbeLine(text).has_value()) << text;
}

TEST(SleepProbe, RunIsReadAsAnAnswerOrAPlainReason) {
    const std::string good = Core::FormatProbeLine(Stats(50, 1.1, 0.1, 1.5, 2.0));
    struct Case {
        Core::ProcessRun run;
        bool ok;
        const char* error;
    };
    // As the expected reasons show, the fields are started, timed out, cancelled, exit code and
    // output. A time-out or a cancel wins over a good output, and exit code 0 with text that is
    // not a probe line is still refused.
    const Case cases[] = {
        {{true, false, false, 0, good}, true, ""},
        {{false, false, false, 0, ""}, false, "The helper process could not be started."},
        {{true, true, false, 1, good}, false, "The helper process did not finish in time."},
        {{true, false, true, 1, good}, false, "Cancelled."},
        {{true, false, false, 3, ""}, false, "The helper process failed (exit code 3)."},
        {{true, false, false, 0, "hello"}, false, "The helper process gave no readable answer."},
    };
    for (const Case& c : cases) {
        const Core::ProbeResult r = Core::InterpretProbeRun(c.run);
        EXPECT_EQ(r.ok, c.ok) << c.error;
        EXPECT_EQ(r.error, c.error);
        if (c.ok) {
            EXPECT_EQ(r.stats.count, 50u);
        }
    }
}

TEST(EffectCheckReading, SaysWhetherTheSettingReachesProgramsThatNeverAsk) {
    const struct {
        bool held;
        double own;
        double other;
        bool probeOk;
        bool reaches;
        const char* start;
    } cases[] = {
        {true, 1.02, 15.63, true, false, "The setting only helps Quorvane itself"},
        {true, 1.02, 1.10, true, true, "The setting reaches programs that never ask"},
        {true, 1.02, 1.27, true, true, "The setting reaches"},     // within 0.25 ms
        {true, 1.02, 1.28, true, false, "The setting only helps"}, // just beyond
        {true, 2.00, 2.49, true, true, "The setting reaches"},     // within 25 %
        {false, 15.6, 15.6, true, true, "Quorvane holds no timer request now"},
        {true, 1.02, 0.0, false, false, "No figures from the helper process: boom"},
    };
    // The margins: 1.27 against 1.02 differs by 0.25 ms and counts as reaching. 1.28 differs by
    // 0.26, above both 0.25 ms and 25 % of 1.02 (0.255). 2.49 against 2.00 differs by 0.49, beyond
    // 0.25 ms but within 25 % (0.5).
    for (const auto& c : cases) {
        Core::EffectReport report;
        report.requestHeld = c.held;
        // The mean, p99 and maximum share one value, so each case holds whichever of them the
        // comparison reads.
        report.own = Stats(200, c.own, 0.1, c.own, c.own);
        report.probe.ok = c.probeOk;
        // The probe's error text must reach the sentence, as the last case expects it to end in ":
        // boom".
        report.probe.error = c.probeOk ? "" : "boom";
        report.probe.stats = Stats(200, c.other, 0.1, c.other, c.other);
        const Core::EffectSummary s = Core::CompareEffect(report);
        EXPECT_EQ(s.reachesOthers, c.reaches) << c.own << " vs " << c.other;
        // rfind from position 0 can only match at the start, so this checks that the sentence
        // begins with the expected words.
        EXPECT_EQ(s.sentence.rfind(c.start, 0), 0u) << s.sentence;
    }
}

} // namespace
