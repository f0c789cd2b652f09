// What the dump and memory windows' models share: the menu commands'
// numbers, the facts about the target read when a view is made, the unit
// names, the choice of the opening dialog and the checks of a dropped range.
#pragma once

#include "host/datawin/memaccess/mem_access.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/dialogs/dialog_errors.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qel::host {

namespace memory_view_command {
inline constexpr std::uint32_t kFont = 42000;
inline constexpr std::uint32_t kColor = 42002;
inline constexpr std::uint32_t kAddress = 42004;
inline constexpr std::uint32_t kRadix = 42105;
inline constexpr std::uint32_t kScrollArea = 42200;
inline constexpr std::uint32_t kLength = 42201;
inline constexpr std::uint32_t kByte = 42202;
inline constexpr std::uint32_t kWord = 42203;
inline constexpr std::uint32_t kLword = 42204;
inline constexpr std::uint32_t kDec = 42205;
inline constexpr std::uint32_t kHex = 42206;
inline constexpr std::uint32_t kBin = 42207;
inline constexpr std::uint32_t kAscii = 42208;
inline constexpr std::uint32_t kSjis = 42209;
inline constexpr std::uint32_t kJis = 42210;
inline constexpr std::uint32_t kRefresh = 42211;
inline constexpr std::uint32_t kSet = 42212;
inline constexpr std::uint32_t kFill = 42213;
inline constexpr std::uint32_t kMove = 42214;
inline constexpr std::uint32_t kCache = 42215;
inline constexpr std::uint32_t kFollowFirst = 42216;  // + register row
inline constexpr std::uint32_t kFollowDialog = 42809;
}  // namespace memory_view_command

// Byte, Word or Lword for a unit of 1, 2 or 4 bytes (anything else: Byte)
// and back.
std::uint32_t lengthCommandOf(int unit);
int unitOf(std::uint32_t lengthCommand);

// What a view learns from the target once, when it is made.
struct TargetFacts {
    // Digits of an address, 1..8.
    int addressDigits = 6;
    std::uint32_t highestAddress = 0xFFFFFF;
    // The scroll area a new view starts with: the whole space, or 64 KB
    // where the target asks for a 16-bit space.
    std::uint32_t initialAreaEnd = 0xFFFFFF;
};
TargetFacts readTargetFacts(const CoreFunctions& core);
bool bigEndianTarget(const CoreFunctions& core);
// 1 on a Japanese system.
int japaneseSystem(const CoreFunctions& core);
// "&Byte" for 1, else the name the target's unit table gives the width
// ("&Word", "&Lword"); empty when it has none.
std::string unitName(const CoreFunctions& core, int width);
// The address with the target's digits, upper-case hexadecimal.
std::string formatAddress(int digits, std::uint32_t address);

// Where a view shows from and how much.
struct ViewPlace {
    std::uint32_t top = 0;
    std::uint32_t areaStart = 0;
    std::uint32_t areaEnd = 0xFFFF;
    std::uint32_t lengthCommand = memory_view_command::kByte;
};

// The opening dialog's answer.
struct ViewChoice {
    std::uint32_t address = 0;
    int length = 1;
};
// The opening dialog: preset address and length; none when cancelled.
using AskViewAddress = std::function<std::optional<ViewChoice>(std::uint32_t address, int length)>;

// The last choice of the opening dialog; every view of one kind shares it
// for a run.
struct ChosenAddress {
    bool chosen = false;
    std::uint32_t address = 0;
    std::uint32_t lengthCommand = memory_view_command::kByte;
};

struct OpeningRules {
    // Low address bits a chosen top address loses (0xF: whole lines of 16).
    std::uint32_t alignMask = 0;
    // Shown when the top lies outside the scroll area.
    std::uint32_t outOfAreaError = 0;
};

// Decides where a new view starts: the shared choice, else the loaded
// settings (a top that is not mapped falls back to 0 in 64 KB), else the
// dialog. False when the person cancelled and no view is made. ctrlDown
// forgets the shared choice and the loaded settings.
bool openViewPlace(const CoreFunctions& core, const DialogErrors& errors, const OpeningRules& rules,
                   ChosenAddress& chosen, bool ctrlDown, bool& settingsLoaded, ViewPlace& place,
                   const AskViewAddress& ask);

// How a view scrolls; Thumb goes to the bar's position.
enum class ViewScroll { LineUp, LineDown, PageUp, PageDown, Top, Bottom, Thumb };

// The bytes a drop wrote: first and last address.
struct WrittenRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};
// A dropped range moved to destination by move (start, end, destination;
// 1 on success). None with lengthError shown when the range is not made of
// whole units, or with the core's error shown when the move failed.
std::optional<WrittenRange> moveDroppedRange(const DialogErrors& errors, int unit, std::uint32_t lengthError,
                                             std::uint32_t start, std::uint32_t end, std::uint32_t destination,
                                             const std::function<int(std::uint32_t, std::uint32_t, std::uint32_t)>& move);
// Dropped bytes written at destination in units of unit; none when there
// are no bytes, or with the core's error shown when the write failed.
std::optional<WrittenRange> writeDroppedBytes(const DialogErrors& errors, CMemAccess& access, std::uint32_t destination,
                                              int unit, int code, std::string_view bytes);

}  // namespace qel::host
