// Giving the resolution back on battery: the rule as sequences of power states.
#include "core/power/BatteryRule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Core::BatteryAction;
using Core::PowerState;

// One step of a scenario: the inputs Update receives (whether the option is on, the power state,
// whether a timer request is held now) and the action it must return for them.
struct Step {
    bool enabled;
    PowerState power;
    bool held;
    BatteryAction expect;
};

TEST(BatteryRule, ReleasesOnBatteryAndReappliesOnMains) {
    // One-letter aliases keep each step on one line as {enabled, power, held, expected action}.
    constexpr auto M = PowerState::Mains;
    constexpr auto B = PowerState::Battery;
    constexpr auto U = PowerState::Unknown;
    constexpr auto None = BatteryAction::None;
    constexpr auto Rel = BatteryAction::Release;
    constexpr auto Re = BatteryAction::Reapply;
    const struct {
        const char* label;
        std::vector<Step> steps;
    } cases[] = {
        {"off by default: battery changes nothing",
         {{false, M, true, None}, {false, B, true, None}, {false, M, true, None}}},
        {"mains, battery, mains",
         {{true, M, true, None},
          {true, B, true, Rel},
          {true, B, false, None},
          {true, M, false, Re},
          {true, M, true, None}}},
        {"started on battery", {{true, B, true, Rel}, {true, B, false, None}}},
        {"unknown counts as mains", {{true, U, true, None}, {true, B, true, Rel}, {true, U, false, Re}}},
        {"nothing held: nothing to give back, nothing to take again",
         {{true, B, false, None}, {true, M, false, None}}},
        {"switched on while on battery", {{false, B, true, None}, {true, B, true, Rel}}},
        {"switched off while released",
         {{true, B, true, Rel}, {false, B, false, Re}, {false, B, true, None}}},
        {"two spells on battery",
         {{true, B, true, Rel},
          {true, B, false, None},
          {true, M, false, Re},
          {true, M, true, None},
          {true, B, true, Rel}}},
        {"request made by hand while staying on battery is left alone",
         {{true, B, false, None}, {true, B, true, None}, {true, M, true, None}, {true, B, true, Rel}}},
    };
    // Each case gets a fresh rule, so it starts with nothing released, while its steps share that
    // rule, which is why their order matters.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Core::BatteryRule rule;
        // The expected value of HoldsBack(): it turns true after a Release and false after a
        // Reapply, and a None leaves it as it was. In "mains, battery, mains" it runs false, true,
        // true, false, false; in "switched off while released" the disabled step still answers
        // Reapply, so it turns false.
        bool holdsBack = false;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            EXPECT_EQ(rule.Update(s.enabled, s.power, s.held), s.expect) << "step " << i;
            if (s.expect != None)
                holdsBack = s.expect == Rel;
            EXPECT_EQ(rule.HoldsBack(), holdsBack) << "step " << i;
        }
    }
}

} // namespace
