// An elevated copy holds its own file: under that hold the file can be neither renamed nor
// replaced, so what the effect check starts again is this program. Shown on the test's
// own executable, which is held, moved aside and put back.
#include "app/OwnFileHold.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring OwnPath() {
    wchar_t path[MAX_PATH * 4] = {};
    return std::wstring(path, GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path))));
}

TEST(OwnFileHold, TheHeldFileCannotBeRenamedOrReplaced) {
    const std::wstring self = OwnPath();
    const std::wstring aside = self + L".aside";
    const HANDLE hold = OwnFileHold::HoldOwnFile();
    ASSERT_NE(hold, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_FALSE(MoveFileExW(self.c_str(), aside.c_str(), 0)) << "renamed while held";
    EXPECT_FALSE(DeleteFileW(self.c_str()));
    const HANDLE writer = CreateFileW(self.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                      FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "opened for writing while held";
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    CloseHandle(hold);

    // Without the hold the same rename goes through (and is undone).
    if (MoveFileExW(self.c_str(), aside.c_str(), 0)) {
        EXPECT_TRUE(MoveFileExW(aside.c_str(), self.c_str(), 0));
    }
    std::printf("  this process runs %s\n", OwnFileHold::RunsElevated() ? "elevated" : "not elevated");
}

} // namespace
