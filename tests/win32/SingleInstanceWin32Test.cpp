// A second copy meets the first at each point of its life: running (it shows the first's
// window and leaves; a hidden start leaves it hidden), leaving (it waits and takes over,
// instead of handing over to a window about to disappear), not yet with a window, hung, or
// gone. The first copy is a thread here with a mutex and a window of its own names.
#include "app/AppMessages.h"
#include "app/SingleInstance.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using SingleInstance::Outcome;

struct FirstCopy {
    enum class Mode { Running, Leaving, NoWindow };

    std::wstring mutexName;
    std::wstring className;
    Mode mode;
    std::atomic<int> showAsked{0}; // asked to show its window
    std::atomic<int> stayAsked{0}; // asked only whether it stays
    std::atomic<bool> ready{false};
    std::atomic<bool> stop{false};
    std::thread thread;

    FirstCopy(const wchar_t* tag, Mode mode_) : mode(mode_) {
        const std::wstring suffix = std::wstring(tag) + L"_" + std::to_wstring(GetCurrentProcessId());
        mutexName = L"Local\\QuorvaneTestInstance_" + suffix;
        className = L"QuorvaneTestInstanceWindow_" + suffix;
        thread = std::thread([this] { Run(); });
        while (!ready.load()) Sleep(1);
    }
    ~FirstCopy() {
        stop = true;
        thread.join();
    }

    SingleInstance::Names Names() const { return {mutexName.c_str(), className.c_str(), WM_SHOWEXISTING}; }

    static LRESULT CALLBACK Procedure(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<FirstCopy*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
        if (msg == WM_SHOWEXISTING && self != nullptr) {
            (wParam == kAskOnly ? self->stayAsked : self->showAsked).fetch_add(1);
            return self->mode == Mode::Leaving ? 0 : kShownAnswer;
        }
        return DefWindowProcW(wnd, msg, wParam, lParam);
    }

    void Run() {
        HANDLE mutex = CreateMutexW(nullptr, TRUE, mutexName.c_str());
        HWND wnd = nullptr;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = Procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = className.c_str();
        if (mode != Mode::NoWindow) {
            RegisterClassExW(&wc);
            wnd = CreateWindowExW(0, className.c_str(), L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                  wc.hInstance, nullptr);
            SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        }
        ready = true;
        // Leaving: answers that it leaves for a while (its teardown), then its window goes
        // and the mutex is released, as the program does.
        const auto leaveAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        while (!stop.load()) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            if (mode == Mode::Leaving && wnd != nullptr && std::chrono::steady_clock::now() >= leaveAt) {
                DestroyWindow(wnd);
                wnd = nullptr;
                ReleaseMutex(mutex);
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        }
        if (wnd != nullptr) DestroyWindow(wnd);
        if (mode != Mode::Leaving) ReleaseMutex(mutex);
        CloseHandle(mutex);
        UnregisterClassW(className.c_str(), wc.hInstance);
    }
};

void Release(HANDLE& owned) {
    if (owned == nullptr) return;
    ReleaseMutex(owned);
    CloseHandle(owned);
    owned = nullptr;
}

TEST(SingleInstance, SecondCopyShowsTheRunningOneOrTakesOverFromOneThatLeaves) {
    HANDLE owned = nullptr;
    {
        FirstCopy first(L"running", FirstCopy::Mode::Running);
        EXPECT_EQ(SingleInstance::Claim(first.Names(), 5000, true, owned), Outcome::HandedOver);
        EXPECT_EQ(owned, nullptr);
        EXPECT_EQ(first.showAsked.load(), 1);
    }
    {
        FirstCopy first(L"leaving", FirstCopy::Mode::Leaving);
        EXPECT_EQ(SingleInstance::Claim(first.Names(), 5000, true, owned), Outcome::Primary);
        EXPECT_NE(owned, nullptr);
        EXPECT_GE(first.showAsked.load(), 1);
        Release(owned);
    }
    {
        // Holds on without a window for longer than this copy waits: the start gives up.
        FirstCopy first(L"nowindow", FirstCopy::Mode::NoWindow);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(SingleInstance::Claim(first.Names(), 300, true, owned), Outcome::GaveUp);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(owned, nullptr);
    }
    {
        // Nobody holds it: this copy runs.
        FirstCopy names(L"nobody", FirstCopy::Mode::NoWindow);
        SingleInstance::Names free = names.Names();
        const std::wstring freeName = names.mutexName + L"_free";
        free.mutex = freeName.c_str();
        EXPECT_EQ(SingleInstance::Claim(free, 5000, true, owned), Outcome::Primary);
        EXPECT_NE(owned, nullptr);
        Release(owned);
    }
}

TEST(SingleInstance, HiddenStartNeverAsksTheRunningCopyToShowItself) {
    HANDLE owned = nullptr;
    {
        FirstCopy first(L"hidden_running", FirstCopy::Mode::Running);
        EXPECT_EQ(SingleInstance::Claim(first.Names(), 5000, false, owned), Outcome::HandedOver);
        EXPECT_EQ(owned, nullptr);
        EXPECT_EQ(first.stayAsked.load(), 1);
        EXPECT_EQ(first.showAsked.load(), 0);
    }
    {
        // One that is leaving is still waited for, and this hidden start runs instead.
        FirstCopy first(L"hidden_leaving", FirstCopy::Mode::Leaving);
        EXPECT_EQ(SingleInstance::Claim(first.Names(), 5000, false, owned), Outcome::Primary);
        EXPECT_NE(owned, nullptr);
        EXPECT_GE(first.stayAsked.load(), 1);
        EXPECT_EQ(first.showAsked.load(), 0);
        Release(owned);
    }
    {
        // Not even the last resort of a start that gives up shows it.
        FirstCopy first(L"hidden_nowindow", FirstCopy::Mode::NoWindow);
        EXPECT_EQ(SingleInstance::Claim(first.Names(), 300, false, owned), Outcome::GaveUp);
        EXPECT_EQ(owned, nullptr);
    }
}

} // namespace
