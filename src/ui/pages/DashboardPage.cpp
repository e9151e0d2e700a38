#include "app/App.h"
#include "ui/Theme.h"

void App::DrawDashboard() { Ui::SectionHeader("DASHBOARD"); }
