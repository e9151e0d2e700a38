#pragma once
// Start with Windows: the value "Quorvane" under the current user's Run key
// (HKCU\Software\Microsoft\Windows\CurrentVersion\Run). The registry is the source of
// truth; AppConfig::autoStart only mirrors it. Called on the user-interface thread only.
namespace Core {

class AutoStart {
public:
    // Writes (REG_SZ, "\"<this executable>\" --minimized") or deletes the value. True when
    // the registry change succeeded; deleting a value that does not exist is false.
    static bool SetEnabled(bool enable);
    // True when a value of that name exists, whatever its type or data.
    static bool IsEnabled();
};

} // namespace Core
