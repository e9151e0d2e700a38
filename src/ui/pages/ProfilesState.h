#pragma once
// The Profiles page's edit state, held by the shell so that it survives page switches and
// lives as long as the program (never saved).
namespace Ui {

struct ProfilesState {
    int profileEditIndex = -1;      // selected profile; -1: none, or a new one is being made
    bool profileEditOpen = false;   // the editor card is shown
    char profileEditProcess[128] = {}; // UTF-8, zero-terminated
    char profileEditName[128] = {};    // UTF-8, zero-terminated
    float profileEditMs = 0.5f;        // ms
    char filter[128] = {};             // UTF-8, zero-terminated
    bool tableFocused = false;         // the keyboard focus was in the table's rows last frame
};

} // namespace Ui
