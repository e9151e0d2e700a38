#pragma once
// Runs a helper program that was built beside the test executable.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace TestNet {

// The helper's exit code, or nothing when it had not ended within timeout (it is then
// killed). A helper killed by a signal reports 128 + the signal number.
std::optional<int> RunHelper(const std::string& name, const std::vector<std::string>& args,
                             std::chrono::milliseconds timeout);

} // namespace TestNet
