#include "app/App.h"

void App::StartUpdateCheck(bool) {}
void App::PollUpdateCheck() {}
