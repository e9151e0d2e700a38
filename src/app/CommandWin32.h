#pragma once
// The command line across processes (Win32). A start with a command (CommandLine.h)
// hands it to the copy that runs, by WM_COPYDATA to its main window (WindowNames.h)
// (CommandClientWin32.cpp), and that copy's window procedure carries it out and answers
// (CommandReceiverWin32.cpp). The message format is CommandMessage.h.
#include <cstdint>
#include <optional>

class Controller;
struct HWND__;

// The sender's hidden message window, which receives the line to print. The running copy
// answers only a window of this class.
inline constexpr wchar_t kCommandAnswerClass[] = L"QuorvaneCommandAnswer";

// How long one hand-over may take before the copy counts as hung (milliseconds).
inline constexpr unsigned kCommandSendTimeoutMs = 5000;

// The window procedure's WM_COPYDATA (main thread): a request in any other form than
// CommandMessage.h's is refused; a request of another kind (dwData) is not ours (FALSE).
// Until start-up is complete (accepting false) the sender is told to ask again; the
// answer's text goes back from the window self.
std::intptr_t AnswerCommandMessage(Controller& controller, HWND__* self, bool accepting, std::uintptr_t wParam,
                                   std::intptr_t lParam);

// wWinMain, before the single-instance mutex: nothing when the command line holds no
// command (the start goes on as always), otherwise the process's exit code once the
// command was carried out and its answer printed.
std::optional<int> RunCommandLine(const wchar_t* commandLine);

// Whether this process runs elevated: its windows then must let the messages of normal
// programs through (User Interface Privilege Isolation drops them otherwise).
bool ProcessRunsElevated();
