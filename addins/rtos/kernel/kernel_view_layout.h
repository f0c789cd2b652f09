// The kernel-state view's fixed tables: its nine modes with their commands,
// columns, status bars and setting keys.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qel::rtos {

enum KernelViewMode : int {
    kModeTask, kModeReadyQueue, kModeTimeoutQueue, kModeEventFlag, kModeSemaphore,
    kModeMailbox, kModeCyclicHandler, kModeAlarmHandler, kModeMemoryPool,
};
inline constexpr int kViewModes = 9;
inline constexpr int kViewColumns = 39;

// Commands of the window's Option menu and tool bar.
namespace kn_command {
inline constexpr std::uint32_t kFont = 42000;
inline constexpr std::uint32_t kModeFirst = 47300;  // 47300-47308, one per mode
inline constexpr std::uint32_t kContext = 47309;
inline constexpr std::uint32_t kStatusBar = 47310;
}  // namespace kn_command

// The status bars of the frame.
enum KernelBarKind : int { kRunBar = 0, kAlarmBar = 1, kPriorityBar = 2 };

struct ModeColumn {
    const char* header;
    int width;  // characters; the last column of a mode takes the rest
};

struct ModeInfo {
    const char* name;        // the menu text
    const char* prompt;      // status line, then the tool tip
    int firstColumn;         // in the 39 columns
    int columns;
    int queueColumn;         // the column that scrolls sideways, -1 none
    int queueSlot;           // its horizontal position's slot, -1 none
    const char* widthKey;
    bool hasBar;
    int barKind;
};

extern const std::array<ModeColumn, kViewColumns> kModeColumns;
extern const std::array<ModeInfo, kViewModes> kModes;

}  // namespace qel::rtos
