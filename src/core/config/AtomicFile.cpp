// The parts of AtomicFile.h that do not depend on the platform: temporary names and the
// words shown to the user.
#include "core/config/AtomicFile.h"

namespace Core {
namespace {

// Digits, at least one, followed by `end`; advances `rest` past them.
bool SkipNumberThen(std::wstring_view& rest, wchar_t end) {
    // For rest "123-4.tmp" and end '-', this consumes "123-" and leaves "4.tmp". "-4.tmp" and a
    // bare "123" fail, and a failure leaves rest untouched.
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= L'0' && rest[digits] <= L'9')
        ++digits;
    if (digits == 0 || digits == rest.size() || rest[digits] != end)
        return false;
    rest.remove_prefix(digits + 1);
    return true;
}

} // namespace

std::wstring TemporaryNameFor(const std::wstring& target, unsigned long processId, unsigned attempt) {
    // For target "config.json", process 4321 and attempt 7, this gives "config.json.4321-7.tmp",
    // the form IsLeftoverTemporary accepts.
    return target + L"." + std::to_wstring(processId) + L"-" + std::to_wstring(attempt) + L".tmp";
}

bool IsLeftoverTemporary(std::wstring_view targetName, std::wstring_view entry) {
    // The entry must be the target name, then '.', then at least one more character; a bare
    // "config.json." is rejected.
    if (entry.size() <= targetName.size() + 1 || entry.substr(0, targetName.size()) != targetName ||
        entry[targetName.size()] != L'.')
        return false;
    std::wstring_view rest = entry.substr(targetName.size() + 1);
    // An optional "bad." covers the temporaries of writes to the target's ".bad" copy, e.g.
    // "config.json.bad.12-3.tmp".
    if (rest.substr(0, 4) == L"bad.")
        rest.remove_prefix(4);
    // After the process and attempt numbers only "tmp" may remain, so "config.json.12-3.tmp.old"
    // is not treated as a leftover and is kept.
    return SkipNumberThen(rest, L'-') && SkipNumberThen(rest, L'.') && rest == L"tmp";
}

std::string DescribeFileProblem(const FileResult& result, const std::string& fileName) {
    switch (result.problem) {
    case FileProblem::Busy:
        return fileName + " is in use by another program";
    case FileProblem::Denied:
        return "Access to " + fileName + " was denied";
    case FileProblem::DiskFull:
        return "The disk is full";
    case FileProblem::NotFound:
        return "The settings folder cannot be reached";
    case FileProblem::TooLarge:
        return fileName + " is too large";
    case FileProblem::None:
    case FileProblem::Other:
        break;
    }
    // None and Other fall through to a technical line that names the step and the system code,
    // e.g. "config.json: flush failed (error 5)".
    return fileName + ": " + result.step + " failed (error " + std::to_string(result.systemError) + ")";
}

} // namespace Core
