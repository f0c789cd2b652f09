// Bringing the target up at program start: the settings sheet, the link,
// the MCU description, the emulation memory, the clock; one retry through
// the sheet when the connection fails.
#pragma once

#include "targetgui/settings/emem_sheet.h"

namespace qel::targetgui {

class SheetPresenter;

// 1 when start-up goes on, 0 when the application ends.
int vqbInitInstance(SheetPresenter& presenter);
// 1 when the target is connected and initialised; every failure was shown.
int targetStartup(SheetPresenter& presenter);
// The "Init" sheet from the menu.
void vqbOnEnvInit(SheetPresenter& presenter);

int ememDialogAtStartup(McuRecord& record, SheetPresenter& presenter);
int ememApplyAtStartup();
// The read-only "Emem" sheet of the add-in window menu.
int createEmemDialog(SheetPresenter& presenter);

}  // namespace qel::targetgui
