/*
 * ParseCommandLine reads the minimized flag from the raw text, splits the rest into words with
 * SplitCommandLine, and checks the `--` words only when at least one names a command. Each command
 * word is cut at '=' by SplitSwitch and checked by ReadCommand, which relies on ParseResolutionMs
 * and IsProcessName for values. Every failure ends in Fail, which keeps the minimized flag. Values
 * echoed in messages pass through Shown, so no error line grows without bound.
 */
#include "core/command/CommandLine.h"

#include "core/text/TextConvert.h"

#include <charconv>

namespace Core {

namespace {

constexpr std::wstring_view kMinimized = L"--minimized";
constexpr std::size_t kMaxShownValue = 64; // a hostile value is cut in the message

struct SwitchWord {
    std::wstring_view name;  // "--apply"
    std::wstring_view value; // after '='
    bool hasValue = false;
};

// Only the first '=' splits, so "--apply=1=2" has the name "--apply" and the value "1=2", which
// ParseResolutionMs then refuses. "--apply=" has hasValue true and an empty value.
SwitchWord SplitSwitch(std::wstring_view word) {
    const std::size_t eq = word.find(L'=');
    if (eq == std::wstring_view::npos)
        return {word, {}, false};
    return {word.substr(0, eq), word.substr(eq + 1), true};
}

bool IsCommandName(std::wstring_view name) {
    return name == L"--apply" || name == L"--restore" || name == L"--profile" || name == L"--status" ||
           name == L"--help";
}

// The cut counts UTF-16 units: a 100-unit value prints its first 64 followed by "...", while one
// of exactly 64 prints whole.
std::string Shown(std::wstring_view text) {
    std::string utf8 = WideToUtf8(std::wstring(text.substr(0, kMaxShownValue)));
    if (text.size() > kMaxShownValue)
        utf8 += "...";
    return utf8;
}

// Takes parsed by value, so the result keeps the minimized flag and the partly filled command.
ParsedCommandLine Fail(ParsedCommandLine parsed, std::string error) {
    parsed.action = ParsedCommandLine::Action::Error;
    parsed.error = std::move(error);
    return parsed;
}

// One command word into `parsed`; false with parsed.error set when it is not usable.
bool ReadCommand(const SwitchWord& w, ParsedCommandLine& parsed) {
    const std::string name = Shown(w.name);
    // "--status=x" fails as taking no value, while "--apply" alone and "--apply=" both fail as
    // missing one.
    const bool takesValue = w.name == L"--apply" || w.name == L"--profile";
    if (!takesValue && w.hasValue) {
        parsed.error = name + " takes no value";
        return false;
    }
    if (takesValue && w.value.empty()) {
        parsed.error = w.name == L"--apply" ? "--apply needs a resolution in milliseconds, e.g. --apply=0.5"
                                            : "--profile needs an executable's name, e.g. --profile=cs2.exe";
        return false;
    }
    Command& c = parsed.command;
    if (w.name == L"--apply") {
        const auto ms = ParseResolutionMs(w.value);
        if (!ms) {
            parsed.error = "--apply=" + Shown(w.value) +
                           ": give a resolution in milliseconds from 0.0001 to 100, e.g. --apply=0.5";
            return false;
        }
        c = {CommandKind::Apply, *ms, {}};
    } else if (w.name == L"--profile") {
        if (!IsProcessName(w.value)) {
            parsed.error = "--profile=" + Shown(w.value) + ": not an executable's file name, e.g. cs2.exe";
            return false;
        }
        c = {CommandKind::Profile, 0.0, std::wstring(w.value)};
    } else if (w.name == L"--restore") {
        c = {CommandKind::Restore, 0.0, {}};
    } else if (w.name == L"--status") {
        c = {CommandKind::Status, 0.0, {}};
    }
    // --help reaches this point with command untouched; ParseCommandLine picks the Help action
    // from the name.
    return true;
}

} // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view line) {
    std::vector<std::wstring> words;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (true) {
        while (i < n && (line[i] == L' ' || line[i] == L'\t'))
            ++i;
        // Trailing blanks end the loop here, so they never add an empty word.
        if (i >= n)
            break;
        std::wstring word;
        bool quoted = false;
        while (i < n && (quoted || (line[i] != L' ' && line[i] != L'\t'))) {
            if (line[i] == L'\\') {
                std::size_t j = i;
                while (j < n && line[j] == L'\\')
                    ++j;
                // Worked runs: three backslashes and a quote give one backslash and a literal
                // quote, with the quote consumed. Two and a quote give one backslash, and the
                // quote is left to toggle quoting. Two before any other character stay two.
                const std::size_t count = j - i;
                const bool beforeQuote = j < n && line[j] == L'"';
                word.append(beforeQuote ? count / 2 : count, L'\\');
                if (beforeQuote && count % 2 == 1) {
                    word += L'"';
                    ++j;
                }
                i = j;
            } else if (line[i] == L'"') {
                // Inside quotes, "" gives one literal quote and quoting stays on; any other quote
                // only toggles quoting and is dropped.
                if (quoted && i + 1 < n && line[i + 1] == L'"') {
                    word += L'"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                word += line[i++];
            }
        }
        // A word made only of quotes, such as "", is still pushed, as an empty word.
        words.push_back(std::move(word));
    }
    return words;
}

// The size test is a shortcut; find alone gives the same answer. A match inside a longer word or a
// quoted path also counts.
bool HasMinimizedSwitch(std::wstring_view commandLine) {
    return commandLine.size() >= kMinimized.size() && commandLine.find(kMinimized) != std::wstring_view::npos;
}

ParsedCommandLine ParseCommandLine(std::wstring_view commandLine) {
    ParsedCommandLine parsed;
    parsed.minimized = HasMinimizedSwitch(commandLine);
    const std::vector<std::wstring> words = SplitCommandLine(commandLine);

    bool anyCommand = false;
    // A first pass decides whether checking applies at all; without a command name anywhere,
    // unknown `--` words are left alone.
    for (const std::wstring& word : words)
        anyCommand = anyCommand || (word.starts_with(L"--") && IsCommandName(SplitSwitch(word).name));
    if (!anyCommand)
        return parsed; // as before the commands existed

    std::wstring_view first; // the command word already taken
    for (const std::wstring& word : words) {
        if (!word.starts_with(L"--"))
            continue;
        const SwitchWord w = SplitSwitch(word);
        if (!IsCommandName(w.name)) {
            // An unknown word holding --minimized is skipped even with a command present, since
            // HasMinimizedSwitch has already counted it.
            if (word.find(kMinimized) != std::wstring::npos)
                continue; // found as it always was
            return Fail(parsed, "unknown switch " + Shown(w.name) + " (see --help)");
        }
        // A repeated command also fails, e.g. "--status --status".
        if (!first.empty())
            return Fail(parsed, "one command at a time: " + Shown(first) + " and " + Shown(w.name) +
                                    " were both given");
        first = w.name;
        // ReadCommand has already written parsed.error; Fail only switches the action to Error.
        if (!ReadCommand(w, parsed))
            return Fail(parsed, parsed.error);
    }
    parsed.action = first == L"--help" ? ParsedCommandLine::Action::Help : ParsedCommandLine::Action::Run;
    return parsed;
}

std::optional<double> ParseResolutionMs(std::wstring_view text) {
    // The 32-unit cap bounds the copy built below. Every kept character is a digit or a dot, so
    // the narrowing cast never loses bits.
    if (text.empty() || text.size() > 32)
        return std::nullopt;
    std::string ascii;
    int dots = 0;
    int digits = 0;
    for (const wchar_t c : text) {
        if (c == L'.')
            ++dots;
        else if (c >= L'0' && c <= L'9')
            ++digits;
        else
            return std::nullopt; // signs, exponents, spaces, "nan", "inf", hex
        ascii += static_cast<char>(c);
    }
    // "." and "1.2.3" are refused here; ".5" goes on, becomes "0.5" and parses as 0.5.
    if (dots > 1 || digits == 0)
        return std::nullopt;
    if (ascii.front() == '.')
        ascii.insert(ascii.begin(), '0'); // from_chars wants a digit first
    double value = 0.0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // end must reach the last character, so a partial parse is refused.
    if (error != std::errc() || end != ascii.data() + ascii.size())
        return std::nullopt;
    // Written as a negated range, so a NaN fails as well. "0.00005" and "100.5" are refused, while
    // "100" and "0.0001" pass.
    if (!(value >= 0.0001 && value <= 100.0))
        return std::nullopt;
    return value;
}

bool IsProcessName(std::wstring_view name) {
    // The length counts UTF-16 units, not characters.
    if (name.empty() || name.size() > kMaxProcessNameLength || name == L"." || name == L"..")
        return false;
    for (const wchar_t c : name) {
        if (c < 0x20 || c == 0x7F)
            return false;
        if (std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos)
            return false;
    }
    // Text that UTF-8 cannot carry to the running copy (a lone surrogate) is no name.
    const std::wstring copy(name);
    return Utf8ToWide(WideToUtf8(copy)) == copy;
}

// Lists the same exit codes as CommandExit, with each line ending in CRLF.
std::string CommandHelpText() {
    return "Quorvane - system timer resolution\r\n"
           "\r\n"
           "  Quorvane.exe [--minimized] [command]\r\n"
           "\r\n"
           "  --apply=MS         request MS milliseconds (0.0001 to 100), e.g. --apply=0.5\r\n"
           "  --restore          give the request back (system default)\r\n"
           "  --profile=PROCESS  request the resolution of that game's profile, e.g. --profile=cs2.exe\r\n"
           "  --status           print the timer's state as one line of JSON\r\n"
           "  --minimized        start hidden in the tray (when Quorvane is not running yet)\r\n"
           "  --help             this text\r\n"
           "\r\n"
           "One command at a time. The running Quorvane carries it out; when none runs,\r\n"
           "--apply, --restore and --profile start it first, --status answers without it.\r\n"
           "\r\n"
           "Exit codes: 0 done, 2 bad arguments, 3 Quorvane did not answer,\r\n"
           "4 refused by the system.\r\n";
}

} // namespace Core
