// The first page of the Init sheet: the MCU file and the link to the target.
#pragma once

#include "targetgui/settings/sheet_page.h"

#include <functional>
#include <string>
#include <vector>

namespace qel::targetgui {

// Control ids of the page.
namespace mcu {
inline constexpr int kFileName = 2533;
inline constexpr int kRefer = 141;
inline constexpr int kParallel = 2534;
inline constexpr int kSerial = 2535;
inline constexpr int kLan = 2536;
inline constexpr int kLpt = 2537;
inline constexpr int kUsb = 2551;
inline constexpr int kHost = 2545;
inline constexpr int kIoAddress = 2546;
inline constexpr int kPort = 2547;
inline constexpr int kSpeed = 2548;
inline constexpr int kIpAddress = 2549;
inline constexpr int kLanPort = 2550;
inline constexpr int kLptMode = 2581;
inline constexpr int kLptAddress = 2579;
inline constexpr int kClock = 2588;
inline constexpr int kDivider = 1004;
inline constexpr int kGroup = 6103;
inline constexpr int kMonitorDebug = 6106;
inline constexpr int kTarget = 2589;
inline constexpr int kClockUnit = 2590;
}  // namespace mcu

class McuPage final : public SheetPage {
public:
    using PortLister = std::function<std::vector<std::string>()>;
    // atStartup: opened by the start-up, where the emulator's LAN settings
    // cannot be reached yet.
    McuPage(bool atStartup, PortLister ports);

    bool emulatorLayout() const { return emulatorLayout_; }
    // The radio button id of the chosen link.
    int chosenLink() const;

    std::optional<int> checkLeave() override;
    void save() override;

private:
    void initialise(SheetPresenter& presenter) override;
    void onChanged(int id) override;
    void onPressed(int id, SheetPresenter& presenter) override;
    void showLinkControls();

    bool atStartup_;
    PortLister ports_;
    bool emulatorLayout_ = false;
    std::string mcuPath_;
};

// MCU clock texts the page lets through: empty, or a number above 0 in at
// most nine characters with nothing after it (blanks around are trimmed).
bool acceptableClockText(const std::string& text);

}  // namespace qel::targetgui
