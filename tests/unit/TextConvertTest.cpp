/*
 * Checks that Core::WideToUtf8 and Core::Utf8ToWide invert each other for one- to four-byte UTF-8,
 * including a character beyond U+FFFF, and that both stop at the first NUL.
 */
#include "core/text/TextConvert.h"

#include <gtest/gtest.h>

namespace {

TEST(TextConvert, RoundTripsOutsideAscii) {
    const struct {
        std::wstring wide;
        std::string utf8;
    } cases[] = {
        {L"", ""},
        {L"cs2.exe", "cs2.exe"},
        {L"Caf\u00e9 \u00e9t\u00e9", "Caf\xc3\xa9 \xc3\xa9t\xc3\xa9"},
        {L"\u30b2\u30fc\u30e0", "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0"},
        {L"\U0001F3AE pad", "\xf0\x9f\x8e\xae pad"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Core::WideToUtf8(c.wide), c.utf8);
        EXPECT_EQ(Core::Utf8ToWide(c.utf8), c.wide);
    }
}

TEST(TextConvert, StopsAtFirstNul) {
    // The explicit length keeps the embedded NUL and "cd" in the input, so stopping at the NUL is
    // the converters' doing.
    EXPECT_EQ(Core::WideToUtf8(std::wstring(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(Core::Utf8ToWide(std::string("ab\0cd", 5)), L"ab");
}

} // namespace
