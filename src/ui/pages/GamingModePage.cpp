#include "app/App.h"
#include "ui/Theme.h"

void App::DrawGamingMode() { Ui::SectionHeader("GAMING MODE"); }
