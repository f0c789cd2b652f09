#include "platform/ui/ui_services.h"

#include "platform/ui/console_ui_services.h"

namespace qel::ui {
namespace {

std::shared_ptr<UiServices>& installed() {
    static std::shared_ptr<UiServices> services = std::make_shared<ConsoleUiServices>();
    return services;
}

}  // namespace

// Services that cannot show a dialog go on at once.
void UiServices::pause(std::string_view) {}
void UiServices::countDown(int) {}
std::optional<std::string> UiServices::readDataLine(std::string_view) { return std::nullopt; }
std::string UiServices::chooseFolder(std::string_view, std::string_view) { return {}; }
bool UiServices::controlKeyHeld() { return false; }
void UiServices::showHelp(int) {}

UiServices& uiServices() { return *installed(); }

void installUiServices(std::shared_ptr<UiServices> services) {
    installed() = services ? std::move(services) : std::make_shared<ConsoleUiServices>();
}

}  // namespace qel::ui
