// What the user sees when a worker fails, and that leaving never waits for a blocked one:
// the update check and the elevated change run detached, so neither a throwing check nor
// a check stuck on a silent server holds the program.
#include "ControllerTestSupport.h"

#include "support/ThreadRefusal.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

class WorkerFaults : public ControllerTest::ControllerFixture {
protected:
    // Polls as the frames do until the running check has been taken.
    void FinishCheck() {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (controller.UpdateCheck().checking && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
            controller.PollUpdateCheck();
        }
        ASSERT_FALSE(controller.UpdateCheck().checking) << "the check never finished";
    }
};

TEST_F(WorkerFaults, UpdateCheckThatThrowsShowsWhyOnTheStatusLine) {
    const struct {
        const char* what;
        std::function<Core::UpdateCheckResult()> check;
        const char* status;
    } cases[] = {
        {"std::exception", []() -> Core::UpdateCheckResult { throw std::runtime_error("parser broke"); },
         "Update check failed: parser broke"},
        // Before, get() rethrew this past the frame's catch of std::exception: the end.
        {"anything else", []() -> Core::UpdateCheckResult { throw 3; }, "Update check failed: unknown error"},
    };
    for (const auto& c : cases) {
        controller.SetUpdateCheck(c.check);
        controller.StartUpdateCheck(false);
        FinishCheck();
        EXPECT_EQ(controller.UpdateCheck().statusText, c.status) << c.what;
        EXPECT_EQ(ToastTitle(), "Update check failed") << c.what;
        EXPECT_EQ(ToastMessage(), c.status) << c.what;
    }
}

TEST_F(WorkerFaults, NoThreadForTheUpdateCheckOrTheElevatedChangeIsReported) {
    controller.SetUpdateCheck([] { return Core::UpdateCheckResult{}; });
    ASSERT_TRUE(TestNet::RunWithThreadsRefused([&] {
        controller.StartUpdateCheck(true);
        controller.ChangeGlobalTimerValue(true);
    }));
    FinishCheck();
    EXPECT_EQ(controller.UpdateCheck().statusText.rfind("Update check failed: could not start: ", 0), 0u)
        << controller.UpdateCheck().statusText;
    controller.PollElevatedChange();
    EXPECT_EQ(controller.ElevatedNote().rfind("The registry change could not run (could not start: ", 0), 0u)
        << controller.ElevatedNote();
}

// The consent prompt belongs to the window: Windows then shows it in front, not as a
// flashing taskbar button behind the page that says it waits for it.
TEST_F(WorkerFaults, TheElevatedChangeGivesThePromptTheWindowAsOwner) {
    int window = 0;
    auto seen = std::make_shared<std::promise<Core::ElevatedCommand>>();
    controller.SetPromptOwner(&window);
    controller.SetElevatedRunner([seen](const Core::ElevatedCommand& command, std::uint32_t) {
        seen->set_value(command);
        return Core::ElevatedResult{Core::ElevatedOutcome::Cancelled, 0, {}};
    });
    controller.ChangeGlobalTimerValue(true);
    auto handed = seen->get_future();
    ASSERT_EQ(handed.wait_for(30s), std::future_status::ready);
    const Core::ElevatedCommand command = handed.get();
    EXPECT_EQ(command.owner, &window);
    EXPECT_EQ(command.verb, L"runas");
}

TEST_F(WorkerFaults, WorkerFaultsBecomeToasts) {
    Core::GameDetector detector;
    detector.scanProcesses = [](const std::vector<Core::GameProfile>&, Core::GameProfile&) -> bool {
        throw std::runtime_error("no snapshot");
    };
    controller.InitGameMonitor(std::make_unique<Core::GameMonitor>(detector, 1));
    ASSERT_TRUE(ControllerAccess::Monitor(controller)->Start());
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (ToastTitle().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
        controller.PollWorkerFaults();
    }
    EXPECT_EQ(ToastTitle(), "Gaming Mode");
    EXPECT_EQ(ToastMessage(), "Game detection failed: no snapshot");
    EXPECT_TRUE(ControllerAccess::Monitor(controller)->IsRunning()) << "Gaming Mode goes on";
}

// Leaving while a check waits on a silent server: before, the future of std::async held
// the destructor until the check ended (here: until the gate opens by itself, 5 s later).
TEST(ControllerExit, LeavingNeverWaitsForARunningUpdateCheck) {
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> opened = gate->get_future().share();
    {
        Controller controller;
        controller.SetUpdateCheck([opened, finished] {
            opened.wait_for(5s);
            *finished = true;
            return Core::UpdateCheckResult{};
        });
        controller.StartUpdateCheck(true);
    }
    EXPECT_FALSE(finished->load()) << "the controller's teardown waited for the check";
    gate->set_value();
    for (int i = 0; i < 30000 && !finished->load(); ++i) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(finished->load()) << "the check still ends on its own";
}

} // namespace
