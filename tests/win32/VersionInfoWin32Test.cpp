// What Windows itself reads from Quorvane.exe's version resource (the Details tab of its
// Properties, Task Manager, the notification-area settings): the description, the product
// and the version, which is the program's own number.
#include "core/AppVersion.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Takes this test executable's full path, keeps it up to and including the last backslash or
// slash, and appends name, so C:\build\tests.exe gives C:\build\Quorvane.exe; with no separator,
// npos plus one wraps to 0 and only name is returned.
std::wstring BesideThisTest(const wchar_t* name) {
    wchar_t self[MAX_PATH * 4] = {};
    // The returned count excludes the terminator, so the string is built from exactly that many
    // characters.
    const DWORD length = GetModuleFileNameW(nullptr, self, static_cast<DWORD>(std::size(self)));
    std::wstring path(self, length);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

// Each byte becomes one wide character with no code-page conversion.
std::wstring Widen(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

TEST(VersionInfoWin32, TheSystemReadsDescriptionProductAndVersion) {
    const std::wstring exe = BesideThisTest(L"Quorvane.exe");
    DWORD ignored = 0;
    // A size of 0 means the file is missing, unreadable or has no version resource; GetLastError
    // says which.
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource, error " << GetLastError();
    std::vector<unsigned char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize));
    // The fixed block always holds four numbers, so a three-part kAppVersion such as 1.2.3 is
    // expected as 1.2.3.0.
    const std::wstring version = Widen(kAppVersion) + L".0";
    wchar_t fromFixed[64];
    // The high and low words of dwFileVersionMS are major and minor; those of dwFileVersionLS are
    // build and revision.
    std::swprintf(fromFixed, std::size(fromFixed), L"%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS),
                  LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(fromFixed, version);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    struct Translation {
        WORD language;
        WORD codePage;
    }* translations = nullptr;
    UINT translationsSize = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                               &translationsSize));
    // Exactly one language and code-page pair is allowed, so the string table queried below is the
    // only one.
    ASSERT_EQ(translationsSize, sizeof(Translation));
    EXPECT_EQ(translations->language, 0x0409);
    EXPECT_EQ(translations->codePage, 1200);

    const struct {
        const wchar_t* name;
        const wchar_t* shownAs;
        std::wstring expected;
    } fields[] = {
        {L"FileDescription", L"File description", L"Quorvane"},
        {L"FileVersion", L"File version", version},
        {L"ProductName", L"Product name", L"Quorvane"},
        {L"ProductVersion", L"Product version", version},
        {L"LegalCopyright", L"Copyright", L"Copyright (C) The Quorvane developers"},
        {L"OriginalFilename", L"Original filename", L"Quorvane.exe"},
        {L"InternalName", L"Internal name", L"Quorvane"},
        {L"CompanyName", L"Company", L"The Quorvane developers"},
    };
    for (const auto& field : fields) {
        // The string table key is the language and code page in hex, 0409 and 04B0 (1200),
        // matching the translation checked above.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + field.name;
        wchar_t* value = nullptr;
        UINT chars = 0;
        ASSERT_TRUE(VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &chars))
            << "no " << std::string(query.begin(), query.end());
        const std::wstring text(value);
        EXPECT_EQ(text, field.expected);
        // Prints each value under the label Windows shows for it, for a reader of the test log.
        std::printf("  %-18ls %ls\n", field.shownAs, text.c_str());
    }
}

} // namespace
