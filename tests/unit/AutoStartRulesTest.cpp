// Which program the Run value starts, and the value written for a path of any length: the
// check box shows on only when the value starts this very exe.
#include "core/config/AutoStart.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AutoStartRules, TheValueCountsOnlyWhenItNamesThisExe) {
    const std::wstring exe = L"C:\\Tools\\Quorvane.exe";
    const std::wstring longExe = L"C:\\" + std::wstring(300, L'd') + L"\\Quorvane.exe"; // past MAX_PATH
    const struct {
        std::wstring data;
        std::wstring exe;
        bool names;
    } cases[] = {
        {Core::RunValueFor(exe), exe, true},
        {L"\"c:\\tools\\QUORVANE.EXE\" --minimized", exe, true}, // Windows ignores case
        {L"C:\\Tools\\Quorvane.exe --minimized", exe, true},        // unquoted, as a user may write it
        {L"  \"C:\\Tools\\Quorvane.exe\"", exe, true},
        {Core::RunValueFor(longExe), longExe, true},
        {Core::RunValueFor(L"C:\\Users\\me\\Downloads\\Quorvane.exe"), exe, false}, // moved since
        {Core::RunValueFor(longExe.substr(0, 259)), longExe, false},                    // cut at MAX_PATH
        {L"\"C:\\Tools\\Quorvane.exe2\" --minimized", exe, false},
        {L"\"C:\\Tools\\Quorvane.ex\"", exe, false},
        {L"\"C:\\Tools\\Quorvane.exe", exe, false}, // no closing quote
        {L"C:\\Program Files\\Quorvane.exe", L"C:\\Program Files\\Quorvane.exe", false}, // unquoted space
        {L"", exe, false},
        {L"\"\"", exe, false},
        {L"calc.exe", exe, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Core::RunValueNames(c.data, c.exe), c.names) << std::string(c.data.begin(), c.data.end());
    EXPECT_EQ(Core::RunValueFor(longExe), L"\"" + longExe + L"\" --minimized") << "written whole";
}

} // namespace
