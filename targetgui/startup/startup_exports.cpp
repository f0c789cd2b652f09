/*
 * Gives the host its C entry points for start-up, the memory dialog and the menu and tool-bar
 * tables, passing the current presenter to the functions that show dialogs.
 */
#include "targetgui/api/startup.h"
#include "targetgui/settings/sheet_presenter.h"
#include "targetgui/startup/host_lists.h"
#include "targetgui/startup/target_startup.h"

using qel::targetgui::sheetPresenter;

extern "C" {

int VqbInitInstance() { return qel::targetgui::vqbInitInstance(sheetPresenter()); }

int VqbOnEnvInit() {
    qel::targetgui::vqbOnEnvInit(sheetPresenter());
    return 0;
}

int CreateEmemDialog(std::int32_t) { return qel::targetgui::createEmemDialog(sheetPresenter()); }
int InitializeEmemDialog() { return 1; }
int IsEnabeleToOpenEmemDialog() { return 1; }
int GetEmemDialogOptionMenuID() { return 0; }

// The tables go out without a length: readers stop at kListEnd, or at the {0, nullptr} entry for
// option menus.
const std::uint32_t* GetToolBarButtonList() { return qel::targetgui::kToolBarButtonList.data(); }
const std::uint32_t* GetToolBarDefault() { return qel::targetgui::kToolBarDefault.data(); }
const QelOptionMenuEntry* GetOptionMenuList() { return qel::targetgui::kOptionMenuList.data(); }
}
