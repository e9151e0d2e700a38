#include "app/App.h"

void App::DrawFeedbackDialog() {}
