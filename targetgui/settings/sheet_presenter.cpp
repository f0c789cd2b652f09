#include "targetgui/settings/sheet_presenter.h"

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
    static const std::shared_ptr<SheetPresenter> fallback = makeDefaultSheetPresenter();
    return *fallback;
}

void installSheetPresenter(std::shared_ptr<SheetPresenter> presenter) { installed() = std::move(presenter); }

}  // namespace qel::targetgui
