#include "targetgui/settings/init_sheet.h"

#include "targetgui/settings/settings_store.h"

namespace qel::targetgui {

InitSheet::InitSheet(bool owned, McuPage::PortLister ports)
    : PropertySheet("Init", owned),
      mcu_(addPage<McuPage>(!owned, std::move(ports))),
      compiler_(addPage<CompilerPage>()),
      runMode_(addPage<RunModePage>()),
      resume_(addPage<ResumePage>()) {
    setNextHideControl(kInitNextHide);
    // The run-mode keys are saved on OK even when their page is never shown:
    // start from what is stored.
    runMode_.load();
    setNextHide(iniInt("OTHER", "HIDE", 0) != 0);
}

void InitSheet::saveOnOk() {
    saveShownPages();
    const RunModeValues& values = runMode_.values();
    writeIniInt("RUNMODE", "MODE", values.mode);
    writeIniInt("RUNMODE", "TIME", values.time);
    writeIniInt("RUNMODE", "STAT", values.stat);
    writeIniInt("OTHER", "HIDE", nextHide() ? 1 : 0);
}

}  // namespace qel::targetgui
