/*
 * Holds the process's UI services in one function-local static, built on first use.
 */
#include "platform/ui/ui_services.h"

#include "platform/ui/console_ui_services.h"

namespace qel::ui {
namespace {

std::shared_ptr<UiServices>& installed() {
    static std::shared_ptr<UiServices> services = std::make_shared<ConsoleUiServices>();
    return services;
}

}  // namespace

UiServices& uiServices() { return *installed(); }

// References from uiServices() own nothing, so fetch them anew after this call.
void installUiServices(std::shared_ptr<UiServices> services) {
    installed() = services ? std::move(services) : std::make_shared<ConsoleUiServices>();
}

}  // namespace qel::ui
