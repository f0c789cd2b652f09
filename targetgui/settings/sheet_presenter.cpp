#include "targetgui/settings/sheet_presenter.h"

#include "platform/ui/ui_services.h"

namespace qel::targetgui {
namespace {

std::shared_ptr<SheetPresenter>& installed() {
    static std::shared_ptr<SheetPresenter> presenter;
    return presenter;
}

}  // namespace

bool CancellingSheetPresenter::runSheet(PropertySheet&) { return false; }

SheetPresenter& sheetPresenter() {
    auto& presenter = installed();
    if (presenter) return *presenter;
    // A program that nobody sits at (a start for automation) runs a Qt
    // application all the same: a modal sheet there would never close.
    static CancellingSheetPresenter cancelling;
    if (!ui::uiServices().canAnswer()) return cancelling;
    static const std::shared_ptr<SheetPresenter> fallback = makeDefaultSheetPresenter();
    return *fallback;
}

void installSheetPresenter(std::shared_ptr<SheetPresenter> presenter) { installed() = std::move(presenter); }

}  // namespace qel::targetgui
