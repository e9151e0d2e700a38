#include "app/App.h"
#include "ui/Theme.h"

void App::DrawSettings() { Ui::SectionHeader("SETTINGS"); }
