/*
 * Holds the rules behind the display-address dialog: how an address is written, which unit lengths
 * exist on the target and whether OK may close. The target's own figures decide the digits, unit
 * widths and highest address. Refusals are reported through DialogErrors and come back as an empty
 * optional.
 */
#include "host/datawin/dialogs/disp_address_check.h"

#include "host/datawin/asmwatch/watch_value_format.h"
#include "host/frame/app/mcu_queries.h"

#include <array>

namespace qel::host {

namespace {
constexpr int kErrorDisplayAddressRange = 2200;
}  // namespace

std::string DispAddressCheck::addressText(std::uint32_t address) const {
    return hexAddress(address, target_.mcuInfo(kMcuDisplayDigits));
}

std::string DispAddressCheck::lengthName(std::int32_t length) const {
    if (length == 1) return "Byte";
    constexpr std::array kUnits{WatchSizeCode::Hword, WatchSizeCode::Word, WatchSizeCode::Dword,
                                WatchSizeCode::Lword};
    // The order decides which name wins when two units share a width. If Hword and Word were both
    // 2 bytes wide, length 2 would be named after Hword.
    for (WatchSizeCode code : kUnits)
        if (target_.unitWidth(code) == length) return std::string(sizeName(code));
    return {};
}

std::vector<DispAddressCheck::LengthChoice> DispAddressCheck::lengthChoices() const {
    std::vector<LengthChoice> choices{{"Byte", 1}};
    // An empty name means the target has no unit of that width, so the length is left out.
    for (std::int32_t length : {2, 4})
        if (auto name = lengthName(length); !name.empty()) choices.push_back({std::move(name), length});
    return choices;
}

std::optional<DispAddressCheck::Result> DispAddressCheck::accept(const std::string& text,
                                                                 std::optional<std::int32_t> selectedLength,
                                                                 std::int32_t presetLength) const {
    const auto address = target_.eval(text, 16, kLabelsFirst);
    if (!address) {
        errors_.current();
        return std::nullopt;
    }
    // Compared unsigned, so the highest address itself is still accepted.
    if (static_cast<std::uint32_t>(target_.mcuInfo(kMcuHighestAddress)) < *address) {
        errors_.number(kErrorDisplayAddressRange);
        return std::nullopt;
    }
    std::uint32_t mapped = 0;
    std::uint32_t attribute = 0;
    const auto& core = target_.core();
    // A core without IN1_Check_Map refuses the address, just as a zero return or a zero mapped
    // value does.
    if (!core.IN1_Check_Map || core.IN1_Check_Map(*address, *address, &mapped, &attribute) == 0 || mapped == 0) {
        errors_.current();
        return std::nullopt;
    }
    return Result{*address, selectedLength.value_or(presetLength)};
}

}  // namespace qel::host
