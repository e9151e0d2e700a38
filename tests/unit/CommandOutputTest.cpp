// What a command prints is plain ASCII: the window's punctuation becomes its look-alike,
// other characters and broken UTF-8 a "?", and the status line keeps a game's name exact
// through JSON escapes.
#include "core/command/CommandOutput.h"
#include "core/command/CommandStatus.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

bool IsAscii(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) > 0x7F) return false;
    return true;
}

TEST(CommandOutput, PrintedLinesArePlainAscii) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Timer Resolution Applied: 0.500 ms active  \xC2\xB7  2000 Hz interrupt rate",
         "Timer Resolution Applied: 0.500 ms active  -  2000 Hz interrupt rate"},
        {"Restored to System Default: ~15.6 ms  \xC2\xB7  ~64 Hz  \xC2\xB7  Power saving mode",
         "Restored to System Default: ~15.6 ms  -  ~64 Hz  -  Power saving mode"},
        {"Quorvane \xE2\x80\x94 0.500 ms \xE2\x80\x93 12.5 \xC2\xB5s", "Quorvane - 0.500 ms - 12.5 us"},
        {"\xE2\x80\x9CQuoted\xE2\x80\x9D \xE2\x80\x98it\xE2\x80\x99s\xE2\x80\x99 \xE2\x80\xA6", "\"Quoted\" 'it's' ..."},
        {"Caf\xC3\xA9 profile: \xF0\x9F\x8E\xAE", "Caf? profile: ?"},        // 2- and 4-byte characters
        {"\x80 stray, cut \xE2\x80", "? stray, cut ??"},                     // malformed bytes, one "?" each
        {"\xC0\xAF overlong", "?? overlong"},                                // no valid sequence starts C0
        {"plain ASCII\r\n stays {\"a\":1}", "plain ASCII\r\n stays {\"a\":1}"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::string out = Core::AsciiOutput(c.in);
        EXPECT_EQ(out, c.out) << c.in;
        EXPECT_TRUE(IsAscii(out)) << c.in;
    }
}

TEST(CommandOutput, StatusLineEscapesAGameNameInsteadOfLosingIt) {
    Core::TimerStatus s;
    s.version = "1.1.0";
    s.game = "Pok\xC3\xA9mon \xE2\x80\x94 Arena";
    const std::string line = Core::FormatStatusJson(s);
    EXPECT_TRUE(IsAscii(line)) << line;
    EXPECT_NE(line.find("\"game\":\"Pok\\u00e9mon \\u2014 Arena\""), std::string::npos) << line;
    EXPECT_EQ(nlohmann::json::parse(line)["game"].get<std::string>(), *s.game);
    // Printing it changes nothing more.
    EXPECT_EQ(Core::AsciiOutput(line), line);
}

} // namespace
