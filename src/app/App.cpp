// The host's portable part: wiring the controller to the frame schedule and the tray, the
// tray's commands, and teardown.
#include "app/App.h"

#include "core/text/TextConvert.h"

App::App() : tray(std::make_unique<Core::TrayIcon>()) {
    controller.OnRedraw([this] { frames.MarkDirty(); });
    controller.OnTooltipChanged([this](const std::wstring& text) {
        if (tray) tray->SetTooltip(text);
    });
    // In the window a toast says it; hidden in the tray (the hours Gaming Mode works) the
    // toast is never seen, so Windows shows it.
    controller.OnNotice([this](const std::string& title, const std::string& message) {
        if (tray && !visible) tray->Notify(Core::Utf8ToWide(title), Core::Utf8ToWide(message));
    });
    tray->onShowWindow = [this] { SetVisible(true); };
    tray->onHideWindow = [this] { SetVisible(false); };
    tray->onExit = [this] { RequestQuit(); };
    tray->onCommand = [this](unsigned int id) { OnTrayCommand(id); };
}

App::~App() {
    controller.StopWorkersAndSave();
    if (tray) tray->Remove();
    ShutdownPlatform();
    // Then the members in reverse order: the tray, the shell, and last the controller,
    // whose services go with the timer last.
}

void App::OnTrayCommand(unsigned int id) {
    switch (id) {
    case Core::ID_TRAY_SET_05: controller.RunQuickCommand(QuickCommand::Set05); break;
    case Core::ID_TRAY_SET_10: controller.RunQuickCommand(QuickCommand::Set10); break;
    case Core::ID_TRAY_RESTORE: controller.RunQuickCommand(QuickCommand::Restore); break;
    default: controller.RunQuickCommand(QuickCommand::None); break; // the tooltip is refreshed
    }
}
