// The emulator's network settings, read from and written to the target
// through the core ("Target" dialog of the MCU page).
#pragma once

#include "targetgui/settings/sheet_page.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qel::targetgui {

namespace lan {
inline constexpr int kAddress = 1050;
inline constexpr int kPort = 1051;
inline constexpr int kGateway = 1052;
inline constexpr int kMask = 1053;
}  // namespace lan

// "a.b.c.d" with each part 0..255, the first the most significant byte.
std::optional<std::uint32_t> parseDottedAddress(const std::string& text);
std::string formatDottedAddress(std::uint32_t value);

class LanConfigDialog final : public SheetPage {
public:
    LanConfigDialog();
    // OK: false (with a beep, or the core's error shown) keeps the dialog.
    bool ok();

private:
    void initialise(SheetPresenter& presenter) override;
    bool gatewayKind_ = false;
};

}  // namespace qel::targetgui
