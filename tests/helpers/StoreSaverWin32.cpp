// The kill test's child: loads config.json and profiles.json from the folder given,
// signals the named event, then saves both through the real stores round after round
// (config first, then profiles) until it is killed.
//   StoreSaverWin32.exe <folder> <event name>
#include "support/SaveRounds.h"

#include <windows.h>

#include <shellapi.h>

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 3)
        return 2;
    const std::wstring folder = argv[1];
    const HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
    if (ready == nullptr)
        return 3;

    Core::AppConfig config;
    config.LoadFrom(folder);
    Core::ProfileStore profiles;
    profiles.LoadFrom(folder);
    // From the round of profiles.json, the file saved last: config.json then holds that
    // round or the next, so the two files are never more than one round apart.
    long round = SaveRounds::RoundOf(profiles);
    if (round < 0) return 4;
    SetEvent(ready);
    for (;;) {
        ++round;
        SaveRounds::Fill(config, round);
        config.SaveTo(folder);
        SaveRounds::Fill(profiles, round);
        profiles.SaveTo(folder);
    }
}
