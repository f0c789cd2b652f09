/*
 * Supplies what the dump and memory views need at opening time and after a drop. Target facts come
 * from optional core functions, and a missing one leaves a default or a false answer.
 * openViewPlace picks a view's start from the shared choice, the loaded settings or the dialog, in
 * that order, then puts all three through one area check. The drop functions show their own errors
 * and hand back the range that was written.
 */
#include "host/datawin/memaccess/memory_view_basics.h"

#include "host/frame/app/mcu_queries.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace qel::host {

namespace mem_view_cmd = memory_view_command;

namespace {
constexpr std::int32_t kServiceSixteenBitSpace = 1015;
constexpr std::uint32_t kErrNotMapped = 6607;
}  // namespace

std::uint32_t lengthCommandOf(int unit) { return unit == 2 ? mem_view_cmd::kWord : unit == 4 ? mem_view_cmd::kLword : mem_view_cmd::kByte; }

int unitOf(std::uint32_t lengthCommand) {
    return lengthCommand == mem_view_cmd::kWord ? 2 : lengthCommand == mem_view_cmd::kLword ? 4 : 1;
}

TargetFacts readTargetFacts(const CoreFunctions& core) {
    TargetFacts facts;
    if (core.IN1_Get_mcu_info) {
        // The clamp keeps the width within what formatAddress can print. Without the query the
        // defaults of TargetFacts stand: 6 digits and 0xFFFFFF.
        facts.addressDigits = std::clamp(core.IN1_Get_mcu_info(kMcuDisplayDigits), 1, 8);
        facts.highestAddress = static_cast<std::uint32_t>(core.IN1_Get_mcu_info(kMcuHighestAddress));
    }
    facts.initialAreaEnd = facts.highestAddress;
    // Only the starting scroll area shrinks; highestAddress keeps the full space.
    if (core.IN1_Get_service_info && core.IN1_Get_service_info(kServiceSixteenBitSpace) == 1) facts.initialAreaEnd = 0xFFFF;
    return facts;
}

bool bigEndianTarget(const CoreFunctions& core) {
    return core.IN1_Get_mcu_info && core.IN1_Get_mcu_info(kMcuByteOrder) == kByteOrderBig;
}

int japaneseSystem(const CoreFunctions& core) { return core.ENV_Get_LANG && core.ENV_Get_LANG() == 0 ? 1 : 0; }

std::string unitName(const CoreFunctions& core, int width) {
    if (width == 1) return "&Byte";
    constexpr std::array<std::pair<std::int32_t, const char*>, 4> kRows{
        {{266, "&Hword"}, {267, "&Word"}, {268, "&Dword"}, {269, "&Lword"}}};
    // The first row whose query answers the width wins. If 266 and 267 both answer 2, the name is
    // "&Hword".
    for (const auto& [query, name] : kRows)
        if (core.IN1_Get_mcu_info && core.IN1_Get_mcu_info(query) == width) return name;
    return {};
}

std::string formatAddress(int digits, std::uint32_t address) {
    char text[16];
    // The digits are a minimum width, so a longer address is not cut: 0x12345 with 4 digits gives
    // "12345".
    std::snprintf(text, sizeof text, "%0*X", std::clamp(digits, 1, 8), address);
    return text;
}

bool openViewPlace(const CoreFunctions& core, const DialogErrors& errors, const OpeningRules& rules,
                   ChosenAddress& chosen, bool ctrlDown, bool& settingsLoaded, ViewPlace& place,
                   const AskViewAddress& ask) {
    // Clearing both flags sends control to the dialog branch below. The old address and length
    // stay in chosen and become the dialog's presets.
    if (ctrlDown) {
        chosen.chosen = false;
        settingsLoaded = false;
    }
    if (chosen.chosen) {
        place.top = chosen.address;
        place.lengthCommand = chosen.lengthCommand;
    } else if (settingsLoaded) {
        std::uint32_t mapped = 0;
        std::uint32_t attribute = 0;
        // Only the single byte at the top is tested, not the whole window.
        const bool checked = core.IN1_Check_Map && core.IN1_Check_Map(place.top, place.top, &mapped, &attribute);
        if (!checked || !mapped) {
            // The error number is set here only when the check itself worked and found nothing
            // mapped; after a failed check the core's own error is shown.
            if (checked && core.ERR_SetErrID) core.ERR_SetErrID(kErrNotMapped);
            errors.current();
            place.top = 0;
            place.areaStart = 0;
            place.areaEnd = 0xFFFF;
        }
    } else {
        // A missing ask function counts as a cancelled dialog.
        const std::optional<ViewChoice> choice = ask ? ask(chosen.address, unitOf(chosen.lengthCommand)) : std::nullopt;
        if (!choice) return false;
        // With alignMask 0xF, 0x1237 becomes 0x1230.
        place.top = choice->address & ~rules.alignMask;
        place.lengthCommand = lengthCommandOf(choice->length);
        chosen = {true, place.top, place.lengthCommand};
    }
    // This also catches a shared choice that lies outside this view's own area. chosen.chosen is
    // left as it is, so after a failed choice the next view opens at 0 without asking.
    if (place.top < place.areaStart || place.top > place.areaEnd) {
        errors.number(static_cast<int>(rules.outOfAreaError));
        place.top = 0;
        chosen.address = 0;
        place.areaStart = 0;
        place.areaEnd = 0xFFFF;
    }
    return true;
}

std::optional<WrittenRange> moveDroppedRange(const DialogErrors& errors, int unit, std::uint32_t lengthError,
                                             std::uint32_t start, std::uint32_t end, std::uint32_t destination,
                                             const std::function<int(std::uint32_t, std::uint32_t, std::uint32_t)>& move) {
    const std::uint32_t low = std::min(start, end);
    const std::uint32_t high = std::max(start, end);
    // Counted in 64 bits, because 0 to 0xFFFFFFFF is 2^32 bytes. A drop of 0x100 to 0x105 is 6
    // bytes: it passes for a unit of 2 and is refused for 4.
    const std::uint64_t count = std::uint64_t{high} - low + 1;
    if (count % static_cast<std::uint64_t>(std::max(unit, 1)) != 0) {
        errors.number(static_cast<int>(lengthError));
        return std::nullopt;
    }
    if (!move(low, high, destination)) {
        errors.current();
        return std::nullopt;
    }
    return WrittenRange{destination, destination + static_cast<std::uint32_t>(count - 1)};
}

std::optional<WrittenRange> writeDroppedBytes(const DialogErrors& errors, CMemAccess& access, std::uint32_t destination,
                                              int unit, int code, std::string_view bytes) {
    // Leaves without an error box, and keeps size() - 1 below from wrapping round.
    if (bytes.empty()) return std::nullopt;
    if (!access.WriteString(destination, unit, code, bytes)) {
        errors.current();
        return std::nullopt;
    }
    return WrittenRange{destination, destination + static_cast<std::uint32_t>(bytes.size() - 1)};
}

}  // namespace qel::host
