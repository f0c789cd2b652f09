// The commands of both panels and the rule for their enabled and checked
// states in each edit mode.
#pragma once

#include <cstdint>
#include <optional>

namespace qel::guiio {

namespace cmd {
inline constexpr std::uint32_t kLoad = 45600;
inline constexpr std::uint32_t kSave = 45601;
inline constexpr std::uint32_t kDelete = 45602;
inline constexpr std::uint32_t kCopy = 45603;
inline constexpr std::uint32_t kPaste = 45604;
inline constexpr std::uint32_t kMakeButton = 45605;
inline constexpr std::uint32_t kMakeLed = 45606;
inline constexpr std::uint32_t kSet = 45607;
inline constexpr std::uint32_t kGrid = 45608;
inline constexpr std::uint32_t kMakeLabel = 45609;
inline constexpr std::uint32_t kMakeText = 45610;
inline constexpr std::uint32_t kRamMonitorArea = 42302;
inline constexpr std::uint32_t kSamplingPeriod = 42303;
}  // namespace cmd

enum class PanelKind { Input, Output };

struct PanelCommandState {
    bool enabled = false;
    bool checked = false;
    bool operator==(const PanelCommandState&) const = default;
};

// The edit modes and what the commands' states depend on.
struct PanelModes {
    bool selecting = false;            // SEL
    bool deleting = false;             // DEL
    bool copying = false;              // CPY
    std::optional<int> makeKind;       // the make mode on, by the kind it makes
    bool gridShown = false;
    bool empty = true;                 // the panel has no items
    bool pasteEmpty = true;            // nothing copied
    bool ramMonitorService = false;    // the target offers the RAM monitor (output panel)
};

// The kind of item a make command makes on this panel; empty for other ids.
std::optional<int> makeKindOf(PanelKind panel, std::uint32_t command);

PanelCommandState commandState(PanelKind panel, const PanelModes& modes, std::uint32_t command);

// What a mode command (Set, Del, Copy, the make commands, the grid) does to
// the modes; true when it changed them. Other commands change nothing here.
bool applyModeCommand(PanelKind panel, PanelModes& modes, std::uint32_t command);

}  // namespace qel::guiio
