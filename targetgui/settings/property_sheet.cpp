/*
 * Controls movement between the pages of a settings sheet and decides when it may close. Both
 * selectPage() and ok() first ask the active page whether it may be left, and a refusal names the
 * page and field to correct.
 */
#include "targetgui/settings/property_sheet.h"

#include "host/frame/errors/err_functions.h"
#include "platform/ui/ui_services.h"

namespace qel::targetgui {

PropertySheet::PropertySheet(std::string caption, bool owned) : caption_(std::move(caption)), owned_(owned) {}

void PropertySheet::open(SheetPresenter& presenter) {
    active_ = 0;
    if (!pages_.empty()) pages_.front()->activate(presenter);
}

std::optional<Refusal> PropertySheet::selectPage(std::size_t index, SheetPresenter& presenter) {
    if (index >= pages_.size()) return std::nullopt;
    if (index == active_) return std::nullopt;
    if (auto field = pages_[active_]->checkLeave()) {
        ERR_Beep();
        return Refusal{active_, *field};
    }
    // Activation comes before the index changes, so if it throws, the previous page is still the
    // active one.
    pages_[index]->activate(presenter);
    active_ = index;
    return std::nullopt;
}

std::optional<Refusal> PropertySheet::ok() {
    if (!pages_.empty()) {
        if (auto field = pages_[active_]->checkLeave()) {
            ERR_Beep();
            return Refusal{active_, *field};
        }
    }
    saveOnOk();
    return std::nullopt;
}

void PropertySheet::saveShownPages() {
    // Pages never shown hold no loaded values, and saving them would overwrite stored settings.
    for (auto& page : pages_)
        if (page->initialised()) page->save();
}

void PropertySheet::help() {
    if (pages_.empty()) return;
    ui::uiServices().showHelp(pages_[active_]->helpContext());
}

}  // namespace qel::targetgui
