/*
 * Turns the text of the run dialogs into checked numbers by way of the core's expression
 * evaluator. Each public check first evaluates its text, then applies its own limits, and returns
 * either a usable value or nothing after reporting an error. goAddress() and goLine() both end in
 * withinTarget(), so a start address meets the same upper limit whichever way it was given.
 */
#include "host/frame/rundialogs/run_option_checks.h"

#include "core/symbols/native_path.h"
#include "host/frame/savefiles/address_range_check.h"

#include <cstdio>

namespace qel::host {

namespace {
constexpr std::int32_t kHighestAddressQuery = 263;
constexpr std::int32_t kAddressDigitsQuery = 264;
constexpr int kDecimal = 10;
constexpr int kAddressRadix = 16;
}  // namespace

GoPreset RunOptionChecks::goPreset() const {
    GoPreset preset;
    if (core_.IN1_Get_PC) core_.IN1_Get_PC(&preset.address);
    // Without the core's answer the address is formatted with 6 digits.
    const std::int32_t digits = core_.IN1_Get_mcu_info ? core_.IN1_Get_mcu_info(kAddressDigitsQuery) : 6;
    preset.addressText = formatAddress(preset.address, digits);
    std::uint16_t line = 0;
    const char* file = nullptr;
    // The file pointer is tested as well as the result, because the path conversion below needs a
    // string.
    if (core_.LOAD_AddrToLine && core_.LOAD_AddrToLine(preset.address, &line, &file) == 1 && file) {
        preset.file = core::toNativePath(file);
        preset.line = line;
        char text[16];
        std::snprintf(text, sizeof text, "%05d", static_cast<int>(line));
        preset.lineText = text;
    }
    preset.sourceLines = core_.LOAD_ChkSrcInfo && core_.LOAD_ChkSrcInfo() == 1;
    return preset;
}

bool RunOptionChecks::evaluate(std::string_view text, int radix, std::uint32_t& value, int symbolFirst) const {
    // A string_view need not end in a null character, so the cut text is copied to give the core a
    // C string.
    const std::string expression(text.substr(0, kMaxRunOptionText));
    return core_.EXP_Eval && core_.EXP_Eval(expression.c_str(), radix, symbolFirst, &value) == 1;
}

std::optional<std::uint32_t> RunOptionChecks::withinTarget(std::uint32_t address) const {
    // Without the core function the limit is 0 and only address 0 passes.
    const auto highest = core_.IN1_Get_mcu_info
                             ? static_cast<std::uint32_t>(core_.IN1_Get_mcu_info(kHighestAddressQuery))
                             : 0;
    if (address > highest) {
        errors_.number(kAddressOutOfRange);
        return std::nullopt;
    }
    return address;
}

std::optional<std::uint32_t> RunOptionChecks::goAddress(std::string_view text) const {
    std::uint32_t address = 0;
    std::uint32_t mapped = 0;
    std::uint32_t attribute = 0;
    // The order matters: the map is asked only about an address that was evaluated. The range is
    // that single address, and a successful query that reports 0 mapped is still refused.
    if (!evaluate(text, kAddressRadix, address) || !core_.IN1_Check_Map ||
        core_.IN1_Check_Map(address, address, &mapped, &attribute) != 1 || mapped == 0) {
        errors_.current();
        return std::nullopt;
    }
    return withinTarget(address);
}

std::optional<std::uint32_t> RunOptionChecks::goLine(const std::string& file, std::string_view lineText) const {
    std::uint32_t line = 0;
    std::uint32_t address = 0;
    if (!evaluate(lineText, kDecimal, line) || !core_.LOAD_LineToAddr ||
        core_.LOAD_LineToAddr(file.c_str(), line, &address) != 1) {
        errors_.current();
        return std::nullopt;
    }
    return withinTarget(address);
}

std::optional<std::int32_t> RunOptionChecks::runCount(std::string_view text) const {
    std::uint32_t value = 0;
    if (!evaluate(text, kDecimal, value)) {
        errors_.current();
        return std::nullopt;
    }
    // Values from 0x80000000 up turn negative here, so 4294967295 becomes -1 and is refused by the
    // same test as 0.
    const auto count = static_cast<std::int32_t>(value);
    if (count <= 0) {
        errors_.numberWithValue(kValueUnder, 1);
        return std::nullopt;
    }
    return count;
}

std::optional<std::uint32_t> RunOptionChecks::passCount(std::string_view text) const {
    std::uint32_t count = 0;
    // The last argument sets symbolFirst to 1; the other checks leave it at 0.
    if (!evaluate(text, kDecimal, count, 1)) {
        errors_.current();
        return std::nullopt;
    }
    if (count == 0 || count > kMaxPassCount) {
        errors_.number(kDataOutOfRange);
        return std::nullopt;
    }
    return count;
}

}  // namespace qel::host
