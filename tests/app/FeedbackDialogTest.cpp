// The feedback dialog, opened from the Settings page and typed into headless; the form is
// posted by the real feedback sender to a real HTTP server on 127.0.0.1.
#include "AppTestSupport.h"
#include "ClickDriver.h"
#include "PageDriver.h"

#include <imgui_internal.h>

#include "core/AppVersion.h"
#include "ui/ItemProbe.h"
#include "ui/pages/Pages.h"
#include "support/LocalTransport.h"
#include "support/TestHttpServer.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The server's answer, held back until the test releases it. Shared with the serving
// thread; released at the latest when the fixture ends, so the server can stop.
struct Answer {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    int status = 201;

    TestNet::CannedReply Wait() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return released; });
        return {status, status < 300 ? "Created" : "Bad Request", "{}"};
    }
    void Release(int withStatus) {
        std::lock_guard lock(mutex);
        status = withStatus;
        released = true;
        changed.notify_all();
    }
};

class FeedbackDialog : public AppTest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(InitImGui());
        TestAccess::Feedback(controller) = std::make_unique<Core::FeedbackClient>(
            kAppVersion, "Windows 10.0.19045 (x64)", "client-1", TestNet::LocalTransport(server.Port()));
        controller.SetEventObserver([this](const std::string& name, const nlohmann::json& params) {
            events.emplace_back(name, params);
        });
        CurrentPage() = Ui::Page::Settings;
        OpenDialog();
    }
    void TearDown() override { answer->Release(500); }

    void OpenDialog() {
        driver.Click("Send Feedback");
        driver.Frame(); // the window sizes itself to its content on its first frames
        driver.Frame();
        ASSERT_TRUE(driver.Has("##fb_msg"));
    }
    const Ui::SettingsState& Form() const { return TestAccess::SettingsPage(shell); }
    void TypeInto(const char* field, const char* text) {
        driver.Click(field);
        driver.Type(text);
    }
    bool Sending() const { return Form().feedbackSend->feedbackSending.load() != 0; }
    void WaitUntilSent() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Sending() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(Sending()) << "the send never completed";
        driver.Frame();
    }
    std::string Message() const { return Form().feedbackMessage; }
    std::string Contact() const { return Form().feedbackContact; }

    std::shared_ptr<Answer> answer = std::make_shared<Answer>();
    TestNet::TestHttpServer server{[a = answer](const TestNet::RecordedRequest&) { return a->Wait(); }};
    AppTest::ClickDriver driver{app};
    std::vector<std::pair<std::string, nlohmann::json>> events;
};

TEST_F(FeedbackDialog, AnEmptyMessageCannotBeSent) {
    TypeInto("##fb_contact", "me@example.com");
    driver.Click("Send");
    EXPECT_FALSE(Sending());
    EXPECT_EQ(events.size(), 1u) << "only feedback_opened";

    // No sender: a message is not sent either, and no event goes out.
    TestAccess::Feedback(controller).reset();
    TypeInto("##fb_msg", "Hello");
    driver.Click("Send");
    EXPECT_FALSE(Sending());
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(FeedbackDialog, DeliveredFormClearsTheFieldsAndThanksTheUser) {
    driver.Click("Bug", 0.1f);
    TypeInto("##fb_msg", "It froze \xE2\x80\x94 twice");
    TypeInto("##fb_contact", "me@example.com");
    driver.Click("Send");

    ASSERT_TRUE(Sending());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].first, "feedback_sent");
    EXPECT_EQ(events[1].second, (nlohmann::json{{"kind", 0}}));
    driver.Click("Close");
    EXPECT_TRUE(SettingsPage().feedbackOpen) << "not closed while sending";
    driver.Click("Send");
    ASSERT_TRUE(server.WaitForRequests(1));

    answer->Release(201);
    WaitUntilSent();
    EXPECT_EQ(SettingsPage().feedbackSend->feedbackResult.load(), 1);
    EXPECT_TRUE(driver.Has("##fb_result"));
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(Contact(), "");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u) << "the second press while sending did nothing";
    EXPECT_EQ(requests[0].Target(), "/feedback");
    const auto body = nlohmann::json::parse(requests[0].body);
    EXPECT_EQ(body["kind"], "bug");
    EXPECT_EQ(body["message"], "It froze \xE2\x80\x94 twice");
    EXPECT_EQ(body["contact"], "me@example.com");
    EXPECT_EQ(body["anonId"], "client-1");

    // A new message typed under the "sent" line is kept and can be sent.
    TypeInto("##fb_msg", "One more thing");
    driver.Frame();
    EXPECT_EQ(Message(), "One more thing");
    driver.Click("Send");
    // The server answers at once now, so the send may already be over: only its arrival
    // is certain.
    ASSERT_TRUE(server.WaitForRequests(2));
    WaitUntilSent();

    driver.Click("Close");
    EXPECT_FALSE(SettingsPage().feedbackOpen);
}

TEST_F(FeedbackDialog, FailedSendKeepsTheFieldsForARetry) {
    TypeInto("##fb_msg", "Hello");
    TypeInto("##fb_contact", "me@example.com");
    driver.Click("Send");
    answer->Release(400);
    WaitUntilSent();
    EXPECT_EQ(SettingsPage().feedbackSend->feedbackResult.load(), -1);
    EXPECT_TRUE(driver.Has("##fb_result"));
    EXPECT_EQ(Message(), "Hello");
    EXPECT_EQ(Contact(), "me@example.com");
    EXPECT_EQ(nlohmann::json::parse(server.Requests().at(0).body)["kind"], "feedback") << "the kind at start";
}

// The failure line is the dialog's longest: it wraps inside the window at every scale, and
// the window grows to hold it instead of scrolling.
TEST_F(FeedbackDialog, FailureLineFitsTheWindowAt100And200Percent) {
    TypeInto("##fb_msg", "Hello");
    driver.Click("Send");
    answer->Release(500);
    WaitUntilSent();
    for (float scale : {1.0f, 2.0f}) {
        TestAccess::ApplyDpi(app, scale);
        // The window's client area grows with the scale, as the program's does.
        AppTest::PageDriver scaled(app, {AppTest::PageDriver::kWidth * scale, AppTest::PageDriver::kHeight * scale});
        for (int i = 0; i < 4; ++i) scaled.Frame(); // the height follows the content a frame later
        const ImGuiWindow* w = ImGui::FindWindowByName("Send Feedback");
        ASSERT_NE(w, nullptr);
        const AppTest::ClickDriver::Rect line = driver.Find("##fb_result");
        const float right = w->Pos.x + w->Size.x - w->WindowPadding.x;
        const float bottom = w->Pos.y + w->Size.y - w->WindowPadding.y;
        EXPECT_LE(line.max.x, right + 0.5f) << scale;
        EXPECT_LE(line.max.y, bottom + 0.5f) << scale;
        EXPECT_EQ(w->ScrollMax.y, 0.0f) << scale << ": nothing hidden below";
        EXPECT_EQ(w->Size.x, 440.0f * scale);
    }
    TestAccess::ApplyDpi(app, 1.0f);
}

TEST_F(FeedbackDialog, KindAndTextsSurviveClosingAndTheResultLineDoesNot) {
    driver.Click("Feature", 0.1f);
    TypeInto("##fb_msg", "Dark tray icon");
    driver.Click("Send");
    answer->Release(500);
    WaitUntilSent();
    ASSERT_EQ(SettingsPage().feedbackSend->feedbackResult.load(), -1);

    driver.Click("Close");
    driver.Frame();
    EXPECT_FALSE(driver.Has("##fb_msg"));
    OpenDialog();
    EXPECT_EQ(SettingsPage().feedbackType, 2);
    EXPECT_EQ(Message(), "Dark tray icon");
    EXPECT_FALSE(driver.Has("##fb_result"));
}

// A send still in flight when the App goes away: its callback writes only the send state
// it shares, which outlives the App (ASan reports any write into the freed App).
TEST_F(FeedbackDialog, ALateCallbackOutlivesTheApp) {
    driver.Click("Close");
    auto other = std::make_unique<App>();
    Controller& otherController = TestAccess::ControllerOf(*other);
    Ui::SettingsState& otherForm = TestAccess::SettingsPage(TestAccess::ShellOf(*other));
    TestAccess::Feedback(otherController) = std::make_unique<Core::FeedbackClient>(
        kAppVersion, "Windows 10.0.19045 (x64)", "client-2", TestNet::LocalTransport(server.Port()));
    otherForm.feedbackOpen = true;
    std::strcpy(otherForm.feedbackMessage, "Bye");

    // Frames of the other App's dialog alone, in the fixture's interface context.
    std::map<std::string, ImVec2> centres;
    Ui::SetItemProbe([&](const char* label, const ImVec2& min, const ImVec2& max) {
        centres[label] = {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f};
    });
    const auto frame = [&] {
        ImGui::NewFrame();
        Ui::DrawFeedbackDialog(otherController, otherForm);
        ImGui::Render();
    };
    frame();
    frame();
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(centres["Send"].x, centres["Send"].y);
    frame();
    io.AddMouseButtonEvent(0, true);
    frame();
    io.AddMouseButtonEvent(0, false);
    frame();
    Ui::SetItemProbe({});

    const std::shared_ptr<Ui::FeedbackSendState> state = otherForm.feedbackSend;
    ASSERT_EQ(state->feedbackSending.load(), 1);
    ASSERT_TRUE(server.WaitForRequests(1));
    other.reset();

    answer->Release(201);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (state->feedbackSending.load() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(state->feedbackResult.load(), 1);
}

} // namespace
