#include "app/App.h"
#include "ui/Theme.h"

void App::DrawBenchmark() { Ui::SectionHeader("BENCHMARK"); }
