// Threads let go while others start and are joined, from several threads at once: the
// pattern of usage events, feedback sends and detached jobs beside the workers. With the
// C++ library's own detached threads (winpthreads), now and then a new thread began with
// its start state overwritten and the process died on a null read.
#include "core/os/DetachedThread.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(DetachedThread, ManyEndWhileOthersStartAndJoin) {
    constexpr int kStarters = 4;
    constexpr int kRounds = 1500;
    std::atomic<int> detachedRan{0};
    std::atomic<int> joinedRan{0};
    std::vector<std::thread> starters;
    for (int s = 0; s < kStarters; ++s) {
        starters.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                Core::StartDetachedThread([&detachedRan] { detachedRan.fetch_add(1); });
                std::thread joined([&joinedRan] { joinedRan.fetch_add(1); });
                joined.join();
            }
        });
    }
    for (std::thread& t : starters) t.join();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (detachedRan.load() < kStarters * kRounds && std::chrono::steady_clock::now() < until) Sleep(10);
    EXPECT_EQ(detachedRan.load(), kStarters * kRounds);
    EXPECT_EQ(joinedRan.load(), kStarters * kRounds);
}

} // namespace
