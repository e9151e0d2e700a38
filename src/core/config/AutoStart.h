#pragma once
// Start with Windows: the value "Quorvane" under the current user's Run key
// (HKCU\Software\Microsoft\Windows\CurrentVersion\Run). The registry is the source of
// truth; AppConfig::autoStart only mirrors it. Called on the user-interface thread only.
#include <string>
#include <string_view>

namespace Core {

class AutoStart {
public:
    // Writes (REG_SZ, RunValueFor(this executable's full path, of any length)) or deletes
    // the value. True when the registry change succeeded; deleting a value that does not
    // exist is false, and so is enabling when this executable's path cannot be read.
    static bool SetEnabled(bool enable);
    // True when the value starts this executable: a value naming another program (the exe
    // was moved, or something else sits there) is not Quorvane starting with Windows.
    static bool IsEnabled();
    // At start-up, with the setting on: a value that names another path (the exe was moved
    // since) is written again for this one. True when it was rewritten.
    static bool FollowMovedProgram();
};

// The Run value's data for an executable: its quoted path and the switch.
std::wstring RunValueFor(const std::wstring& exePath);

// The program a Run value's command line starts (quoted or not, arguments dropped), compared
// with exePath as Windows compares paths: without regard to case. False for empty data.
bool RunValueNames(std::wstring_view data, std::wstring_view exePath);

} // namespace Core
