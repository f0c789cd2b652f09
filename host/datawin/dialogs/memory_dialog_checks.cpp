/*
 * Turns the texts typed into the memory dialogs into checked addresses and data. Each public check
 * that takes a focus sets it to a field before testing and to None only at the end, so an early
 * return tells the dialog where to go back to. Addresses are evaluated, then held against the top
 * address and each other, and for some checks against the memory map. Data is converted by data()
 * and then passed to CMemAccess with its target range. Refusals are shown here, by fixed number or
 * as the core's current error.
 */
#include "host/datawin/dialogs/memory_dialog_checks.h"

#include "host/datawin/asmwatch/watch_value_format.h"
#include "host/datawin/memaccess/mem_access.h"
#include "host/datawin/memaccess/text_bytes.h"
#include "host/frame/app/mcu_queries.h"

#include <array>

namespace qel::host {

std::string MemoryDialogChecks::addressText(std::uint32_t address) const {
    return hexAddress(address, target_.mcuInfo(kMcuDisplayDigits));
}

std::string MemoryDialogChecks::lengthName(int length) const {
    if (length == 1) return "Byte";
    constexpr std::array kUnits{WatchSizeCode::Hword, WatchSizeCode::Word, WatchSizeCode::Dword, WatchSizeCode::Lword};
    // The order of kUnits decides when two units share a width: if Word and Dword were both 4
    // wide, length 4 would take Word's name. A length with no matching unit gives an empty name.
    for (WatchSizeCode code : kUnits)
        if (target_.unitWidth(code) == length) return std::string(sizeName(code));
    return {};
}

std::vector<MemoryDialogChecks::Choice> MemoryDialogChecks::lengthChoices() const {
    std::vector<Choice> choices{{"Byte", 1}};
    // An empty name drops the length, so a target without a unit of width 4 gets no choice for it.
    for (int length : {2, 4})
        if (auto name = lengthName(length); !name.empty()) choices.push_back({std::move(name), length});
    return choices;
}

std::vector<MemoryDialogChecks::Choice> MemoryDialogChecks::codeChoices() const {
    std::vector<Choice> choices{{"ASCII", kCharAscii}};
    const auto& core = target_.core();
    // A core that lacks ENV_Get_LANG is offered ASCII only.
    if (core.ENV_Get_LANG && core.ENV_Get_LANG() == 0) {
        choices.push_back({"SJIS", kCharShiftJis});
        choices.push_back({"JIS", kCharJis});
    }
    return choices;
}

// The address fields of all four dialogs come through here, so one expression means the same in
// each. The error is shown at this point; callers just return.
std::optional<std::uint32_t> MemoryDialogChecks::address(const std::string& text) const {
    const auto value = target_.eval(text, 16, kLabelsFirst);
    if (!value) errors_.current();
    return value;
}

bool MemoryDialogChecks::aboveTop(std::uint32_t address) const {
    // The cast turns a top of -1 into 0xFFFFFFFF, which no 32-bit address exceeds, so nothing is
    // refused then. The top address itself is allowed.
    return address > static_cast<std::uint32_t>(target_.topAddress());
}

bool MemoryDialogChecks::mapped(std::uint32_t start, std::uint32_t end) const {
    const auto& core = target_.core();
    std::uint32_t isMapped = 0;
    std::uint32_t attribute = 0;
    // A missing or failing map call shows the error the core already holds.
    if (!core.IN1_Check_Map || !core.IN1_Check_Map(start, end, &isMapped, &attribute)) {
        errors_.current();
        return false;
    }
    if (!isMapped) {
        // The call worked but found no memory, so the error must be set first for current() to
        // have it to show.
        if (core.ERR_SetErrID) core.ERR_SetErrID(kErrNoMemoryThere);
        errors_.current();
        return false;
    }
    return true;
}

// Both texts are evaluated before any limit is tested, so an unreadable end is reported ahead of a
// start that is too high.
std::optional<MemoryDialogChecks::Range> MemoryDialogChecks::scrollArea(const std::string& startText,
                                                                        const std::string& endText,
                                                                        Field& focus) const {
    focus = Field::Start;
    const auto start = address(startText);
    if (!start) return std::nullopt;
    focus = Field::End;
    const auto end = address(endText);
    if (!end) return std::nullopt;
    focus = Field::Start;
    if (aboveTop(*start) || aboveTop(*end)) {
        // Start keeps the focus when both are too high. With a top of 0xFFFF, start 0x100 and end
        // 0x20000 send it to End.
        if (!aboveTop(*start)) focus = Field::End;
        errors_.number(kErrAddressRange);
        return std::nullopt;
    }
    // Equal addresses pass and make an area of one address.
    if (*end < *start) {
        focus = Field::End;
        errors_.number(kErrStartAboveEnd);
        return std::nullopt;
    }
    // A refused map check leaves the focus on Start, as set before the limit tests.
    if (!mapped(*start, *end)) return std::nullopt;
    focus = Field::None;
    return Range{*start, *end, 0};
}

// The map is not consulted here, since the extent is known only in setData, from the length or the
// string's bytes.
std::optional<std::uint32_t> MemoryDialogChecks::setAddress(const std::string& text, Field& focus) const {
    focus = Field::Start;
    const auto value = address(text);
    if (!value) return std::nullopt;
    if (aboveTop(*value)) {
        errors_.number(kErrAddressRange);
        return std::nullopt;
    }
    focus = Field::None;
    return value;
}

// The start is settled completely before the end is evaluated, unlike in scrollArea, so the user
// sees the start's fault first.
std::optional<MemoryDialogChecks::Range> MemoryDialogChecks::fillRange(const std::string& startText,
                                                                       const std::string& endText,
                                                                       Field& focus) const {
    focus = Field::Start;
    const auto start = address(startText);
    if (!start) return std::nullopt;
    if (aboveTop(*start)) {
        errors_.number(kErrAddressRange);
        return std::nullopt;
    }
    focus = Field::End;
    const auto end = address(endText);
    if (!end) return std::nullopt;
    if (aboveTop(*end) || *end < *start) {
        errors_.number(kErrAddressRange);
        return std::nullopt;
    }
    focus = Field::None;
    return Range{*start, *end, 0};
}

std::optional<MemoryDialogChecks::Range> MemoryDialogChecks::move(const std::string& startText,
                                                                  const std::string& endText,
                                                                  const std::string& destinationText,
                                                                  Field& focus) const {
    focus = Field::Start;
    const auto start = address(startText);
    if (!start) return std::nullopt;
    if (aboveTop(*start)) {
        errors_.number(kErrAddressRange);
        return std::nullopt;
    }
    focus = Field::End;
    const auto end = address(endText);
    if (!end) return std::nullopt;
    if (aboveTop(*end) || *end < *start) {
        errors_.number(kErrAddressRange);
        return std::nullopt;
    }
    focus = Field::Destination;
    const auto destination = address(destinationText);
    if (!destination) return std::nullopt;
    if (aboveTop(*destination)) {
        errors_.number(kErrAddressRange);
        return std::nullopt;
    }
    // A destination whose copy would run past the address space is not
    // mapped there.
    const std::uint64_t last = std::uint64_t{*destination} + (*end - *start);
    // The sum is made in 64 bits so that an overflow shows instead of wrapping. Start 0x1000, end
    // 0x101F and destination 0xFFFFFFF0 give 0xFFFFFFF0 + 0x1F = 0x10000000F, which is refused.
    // The subtraction cannot go below zero because end >= start was checked above.
    if (last > 0xFFFFFFFFu) {
        if (target_.core().ERR_SetErrID) target_.core().ERR_SetErrID(kErrNoMemoryThere);
        errors_.current();
        return std::nullopt;
    }
    // The cast loses nothing after the overflow test. Focus stays on Destination even when it is
    // the source range that is not mapped.
    if (!mapped(*start, *end) || !mapped(*destination, static_cast<std::uint32_t>(last))) return std::nullopt;
    focus = Field::None;
    return Range{*start, *end, *destination};
}

std::optional<MemoryDialogChecks::Data> MemoryDialogChecks::data(int mode, const std::string& text, int radix,
                                                                 int code) const {
    if (text.empty()) {
        errors_.number(kErrDataNotSet);
        return std::nullopt;
    }
    Data result;
    // Any mode but 2 is treated as a value. The radix then matters only for values and the code
    // only for strings.
    result.mode = mode == 2 ? 2 : 1;
    if (result.mode == 2) {
        auto bytes = textBytes(text, code);
        if (!bytes) {
            if (target_.core().ERR_SetErrID) target_.core().ERR_SetErrID(kErrDataOutOfRange);
            errors_.current();
            return std::nullopt;
        }
        result.bytes = std::move(*bytes);
        return result;
    }
    const auto value = target_.eval(text, radix, kLabelsFirst);
    if (!value) {
        errors_.current();
        return std::nullopt;
    }
    // The 32 bits are read as signed before they widen to 64, so 0xFFFFFFFF is stored as -1 and
    // not as 4294967295.
    result.value = static_cast<std::int32_t>(*value);
    return result;
}

std::optional<MemoryDialogChecks::Data> MemoryDialogChecks::setData(std::uint32_t address, int mode,
                                                                    const std::string& text, int length, int radix,
                                                                    int code, Field& focus) const {
    focus = Field::Data;
    auto result = data(mode, text, radix, code);
    if (!result) return std::nullopt;
    const CMemAccess access(target_.core());
    // The length counts only for a value; a string brings its own extent in its bytes. A result of
    // 0 is a refusal.
    const int checked = result->mode == 1 ? access.CheckValue(address, length, result->value)
                                          : access.CheckString(address, result->bytes);
    if (!checked) {
        errors_.current();
        return std::nullopt;
    }
    focus = Field::None;
    return result;
}

// Takes the range as fillRange returned it and does not compare start and end again itself.
std::optional<MemoryDialogChecks::Data> MemoryDialogChecks::fillData(const Range& range, int mode,
                                                                     const std::string& text, int length, int radix,
                                                                     int code, int unitLength, Field& focus) const {
    focus = Field::Data;
    auto result = data(mode, text, radix, code);
    if (!result) return std::nullopt;
    const CMemAccess access(target_.core());
    const int checked = result->mode == 1 ? access.CheckRangeValue(range.start, range.end, length, result->value)
                                          : access.CheckRangeString(range.start, range.end, unitLength, result->bytes);
    if (!checked) {
        errors_.current();
        return std::nullopt;
    }
    focus = Field::None;
    return result;
}

}  // namespace qel::host
