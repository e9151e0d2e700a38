#include "app/App.h"
#include "ui/Theme.h"

void App::DrawProfiles() { Ui::SectionHeader("PROFILES"); }
