// Stands in for Quorvane.exe's hidden probe mode: the same core function answers
// "--sleep-probe=<count>". A few extra switches let the tests see how the runner copes
// with a helper that misbehaves.
#include "core/effect/SleepProbe.h"
#include "core/os/Clock.h"
#include "core/text/TextConvert.h"

#include <string>

int main(int argc, char** argv) {
    std::wstring commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine += (i > 1 ? L" " : L"") + Core::Utf8ToWide(argv[i]);
    if (commandLine == L"--hang") {
        Core::SleepMilliseconds(60000);
        return 0;
    }
    if (commandLine == L"--garbage")
        return Core::WriteStandardOutput("no statistics here\n") ? 0 : 3;
    if (commandLine == L"--silent")
        return 0;
    if (const auto exitCode = Core::RunSleepProbeMode(commandLine))
        return *exitCode;
    return 9; // not a probe at all: what a normal start would do is not this helper's job
}
