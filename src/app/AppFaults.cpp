// Faults the workers caught at their tops, shown as toasts: a worker never ends the
// program, but the user should learn that a feature stopped or missed a beat.
#include "app/App.h"

#include <optional>
#include <string>

void App::PollWorkerFaults() {
    const auto show = [this](const char* title, const std::optional<std::string>& text) {
        if (text) ShowToast(title, text->c_str());
    };
    if (monitor) show("Gaming Mode", monitor->TakeFault());
    if (benchmark) show("Benchmark", benchmark->TakeFault());
    if (telemetry) show("Usage Statistics", telemetry->TakeFault());
}
