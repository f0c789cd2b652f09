// What the panels ask of the host beyond the core: showing an error,
// beeping, the RAM monitor's two dialogs and the millisecond clock. Tests
// put their own in place.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace qel::guiio {

struct PanelPorts {
    // 0 shows the current error; text is the message's parameter. Gives
    // the error's kind (2: the program ends).
    std::function<std::int32_t(std::int32_t number, const std::string& text)> showError;
    std::function<void()> beep;
    // The "RAM Address" dialog from the text shown; empty on Cancel.
    std::function<std::optional<std::string>(QWidget* parent, const std::string& address)> askRamAddress;
    // The "Sampling Period" dialog from the period shown; empty on Cancel.
    std::function<std::optional<std::int32_t>(QWidget* parent, std::int32_t period)> askSamplingPeriod;
    std::function<std::uint32_t()> clock;
};

// The ports in force; the host's until a test replaces them.
PanelPorts& panelPorts();
void restoreHostPorts();

inline constexpr std::int32_t kFatalErrorKind = 2;
std::int32_t showPanelError(std::int32_t number, const std::string& text = {});

}  // namespace qel::guiio
