// The running copy's side of a command: read the request, act, answer.
#include "control/Controller.h"
#include "app/CommandWin32.h"

#include <windows.h>

#include <string_view>

namespace {

// A command runs here, and its answer is being sent: main thread only.
bool answering = false;

// How long the answer may take to reach a sender that waits for it (it is waiting in its
// own SendMessageTimeoutW, which lets sent messages in, so it answers at once).
constexpr UINT kAnswerTimeoutMs = 500;

// The line to print goes back to the sender's answer window while the sender still waits
// in its SendMessageTimeoutW. Only a window of the answer class gets it: the handle came
// with the request and may name any window. SMTO_BLOCK: no other command is let in (and
// run inside this one) while the answer is on its way.
void SendAnswerText(HWND self, HWND answerWindow, const std::string& text) {
    if (answerWindow == nullptr || !IsWindow(answerWindow))
        return;
    wchar_t className[64] = {};
    if (GetClassNameW(answerWindow, className, 64) == 0 ||
        std::wstring_view(className) != kCommandAnswerClass)
        return;
    const std::string_view line = std::string_view(text).substr(0, Core::kMaxAnswerBytes);
    COPYDATASTRUCT data{};
    data.dwData = Core::kAnswerDataTag;
    data.cbData = static_cast<DWORD>(line.size());
    data.lpData = const_cast<char*>(line.data());
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(answerWindow, WM_COPYDATA, reinterpret_cast<WPARAM>(self),
                        reinterpret_cast<LPARAM>(&data), SMTO_BLOCK | SMTO_ABORTIFHUNG, kAnswerTimeoutMs,
                        &ignored);
}

} // namespace

std::intptr_t AnswerCommandMessage(Controller& controller, HWND__* self, bool accepting, std::uintptr_t wParam,
                                   std::intptr_t lParam) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (data == nullptr || data->dwData != Core::kCommandDataTag)
        return FALSE;
    // Sent messages also arrive while start-up waits on another window (the tray icon's
    // registration): the services are not all there yet.
    if (!accepting)
        return Core::EncodeCommandResult(Core::kCommandStarting);
    // A command never runs inside another (a sent message let in while one runs): its
    // sender is asked to send it again, as during start-up.
    if (answering)
        return Core::EncodeCommandResult(Core::kCommandStarting);
    struct Answering {
        Answering() { answering = true; }
        ~Answering() { answering = false; }
        Answering(const Answering&) = delete;
        Answering& operator=(const Answering&) = delete;
    } const guard;

    std::optional<Core::Command> command;
    if (data->cbData <= Core::kMaxCommandBytes && (data->lpData != nullptr || data->cbData == 0))
        command = Core::DecodeCommand({static_cast<const char*>(data->lpData), data->cbData});
    const Core::CommandAnswer answer =
        command ? controller.RunCommand(*command)
                : Core::CommandAnswer{Core::kCommandBadArguments, "Quorvane refused a malformed command"};
    SendAnswerText(self, reinterpret_cast<HWND>(wParam), answer.text);
    return Core::EncodeCommandResult(answer.code);
}
