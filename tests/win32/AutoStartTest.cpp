#include "core/config/AutoStart.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The real HKCU Run key of the test prefix. Each test starts and ends without our value.
namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kValueName[] = L"Quorvane";

struct StoredValue {
    LSTATUS status = ERROR_FILE_NOT_FOUND;
    DWORD type = REG_NONE;
    DWORD size = 0;
    std::vector<BYTE> data;
};

StoredValue ReadValue() {
    StoredValue value;
    value.data.resize(4096);
    value.size = static_cast<DWORD>(value.data.size());
    // RegQueryValueExW reports the stored size as it is (RegGetValueW would add a missing NUL).
    HKEY key = nullptr;
    value.status = RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key);
    if (value.status != ERROR_SUCCESS) return value;
    value.status = RegQueryValueExW(key, kValueName, nullptr, &value.type, value.data.data(), &value.size);
    RegCloseKey(key);
    value.data.resize(value.status == ERROR_SUCCESS ? value.size : 0);
    return value;
}

void DeleteValue() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kValueName);
}

std::wstring ExpectedData() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return L"\"" + std::wstring(path) + L"\" --minimized";
}

class AutoStart : public ::testing::Test {
protected:
    void SetUp() override {
        // The Run key exists in a real profile; make sure it does in a fresh prefix too.
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        DeleteValue();
    }
    void TearDown() override { DeleteValue(); }
};

TEST_F(AutoStart, EnablingWritesTheQuotedPathWithTheSwitch) {
    for (int round = 0; round < 2; ++round) { // enabling twice overwrites with the same data
        EXPECT_TRUE(Core::AutoStart::SetEnabled(true));
        const StoredValue value = ReadValue();
        ASSERT_EQ(value.status, ERROR_SUCCESS);
        EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
        const std::wstring expected = ExpectedData();
        // The stored size counts the terminating NUL.
        ASSERT_EQ(value.size, (expected.size() + 1) * sizeof(wchar_t));
        const auto* text = reinterpret_cast<const wchar_t*>(value.data.data());
        EXPECT_EQ(std::wstring(text, expected.size()), expected);
        EXPECT_EQ(text[expected.size()], L'\0');
        EXPECT_TRUE(Core::AutoStart::IsEnabled());
    }
}

TEST_F(AutoStart, DisablingDeletesAndReportsWhetherThereWasAnything) {
    EXPECT_FALSE(Core::AutoStart::IsEnabled());
    EXPECT_FALSE(Core::AutoStart::SetEnabled(false)); // nothing to delete
    EXPECT_EQ(ReadValue().status, ERROR_FILE_NOT_FOUND);

    ASSERT_TRUE(Core::AutoStart::SetEnabled(true));
    EXPECT_TRUE(Core::AutoStart::SetEnabled(false));
    EXPECT_EQ(ReadValue().status, ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(Core::AutoStart::IsEnabled());
}

// Only a value that starts this exe counts: one of another type, or one naming another
// program (the exe was moved, or something else sits there), leaves the box unticked.
TEST_F(AutoStart, OnlyAValueNamingThisExeCountsAsEnabled) {
    const DWORD number = 1;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, kValueName, REG_DWORD, &number, sizeof(number)),
              ERROR_SUCCESS);
    EXPECT_FALSE(Core::AutoStart::IsEnabled());
    const std::wstring elsewhere = L"\"C:\\Users\\me\\Downloads\\Quorvane.exe\" --minimized";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, kValueName, REG_SZ, elsewhere.c_str(),
                              static_cast<DWORD>((elsewhere.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    EXPECT_FALSE(Core::AutoStart::IsEnabled());
    EXPECT_TRUE(Core::AutoStart::SetEnabled(false)) << "whatever sits there is removed";
    EXPECT_FALSE(Core::AutoStart::IsEnabled());
}

// At start-up with the option on: a value left at an old path follows the exe; a missing
// value (the user removed it elsewhere) or one that is right is left alone.
TEST_F(AutoStart, AValueForAnotherPathFollowsTheMovedExe) {
    EXPECT_FALSE(Core::AutoStart::FollowMovedProgram());
    EXPECT_EQ(ReadValue().status, ERROR_FILE_NOT_FOUND);

    const std::wstring old = L"\"D:\\Old\\Quorvane.exe\" --minimized";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, kValueName, REG_SZ, old.c_str(),
                              static_cast<DWORD>((old.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    EXPECT_TRUE(Core::AutoStart::FollowMovedProgram());
    const StoredValue value = ReadValue();
    ASSERT_EQ(value.status, ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(value.data.data())), ExpectedData());
    EXPECT_TRUE(Core::AutoStart::IsEnabled());
    EXPECT_FALSE(Core::AutoStart::FollowMovedProgram()) << "already right";
}

} // namespace
