#include "app/App.h"

void App::InitNetworkServices() {}
