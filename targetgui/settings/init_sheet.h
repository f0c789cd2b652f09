// The "Init" sheet: MCU and link, debugging information, run mode, resume.
#pragma once

#include "targetgui/settings/init_pages.h"
#include "targetgui/settings/mcu_page.h"
#include "targetgui/settings/property_sheet.h"

namespace qel::targetgui {

inline constexpr int kInitNextHide = 2561;

class InitSheet final : public PropertySheet {
public:
    // owned: opened from the menu (the main window owns it); at start-up the
    // sheet has no owner and its MCU page cannot reach the emulator yet.
    InitSheet(bool owned, McuPage::PortLister ports);

    McuPage& mcuPage() { return mcu_; }
    CompilerPage& compilerPage() { return compiler_; }
    RunModePage& runModePage() { return runMode_; }
    ResumePage& resumePage() { return resume_; }

private:
    void saveOnOk() override;

    McuPage& mcu_;
    CompilerPage& compiler_;
    RunModePage& runMode_;
    ResumePage& resume_;
};

}  // namespace qel::targetgui
