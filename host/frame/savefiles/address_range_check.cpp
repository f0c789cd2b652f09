/*
 * Turns the two typed texts into numbers and decides whether they form a usable range. check runs
 * evaluate on the texts, compares the values with top, tests their order and last asks the core
 * whether the range is mapped. The first failure is shown through errors_ and ends the check, so
 * the result then holds just what was evaluated up to that point.
 */
#include "host/frame/savefiles/address_range_check.h"

#include <algorithm>
#include <cstdio>

namespace qel::host {

namespace {
constexpr std::int32_t kTopAddressQuery = 296;
constexpr int kRangeRadix = 16;
}  // namespace

bool AddressRangeCheck::evaluate(std::string_view text, std::uint32_t& value) const {
    // A longer text is refused whole: a cut one could evaluate to another
    // address than the one typed.
    if (text.size() > kMaxAddressText) {
        if (core_.ERR_SetErrID) core_.ERR_SetErrID(kExpressionTooLong);
        return false;
    }
    const std::string expression(text);
    return core_.EXP_Eval && core_.EXP_Eval(expression.c_str(), kRangeRadix, 0, &value) == 1;
}

std::uint32_t AddressRangeCheck::top() const {
    // Without the query the top is 0, so check refuses a start above 0.
    return core_.IN1_Get_mcu_info ? static_cast<std::uint32_t>(core_.IN1_Get_mcu_info(kTopAddressQuery)) : 0;
}

RangeCheck AddressRangeCheck::check(std::string_view startText, std::string_view endText,
                                    RangeOrder order) const {
    RangeCheck result;
    const auto refuse = [&](RangeField focus, int number) {
        // 0 shows the error the core already holds; another number is a fault found here.
        if (number == 0) errors_.current();
        else errors_.number(number);
        result.focus = focus;
        return result;
    };
    if (!evaluate(startText, result.start)) return refuse(RangeField::Start, 0);
    if (order == RangeOrder::Listing) {
        if (result.start > top()) return refuse(RangeField::Start, kAddressBeyondTop);
        if (!evaluate(endText, result.end)) return refuse(RangeField::End, 0);
        if (result.end > top()) return refuse(RangeField::End, kAddressBeyondTop);
        // Equal addresses pass: a range of one address.
        if (result.end < result.start) return refuse(RangeField::None, kStartAboveEnd);
    } else {
        if (!evaluate(endText, result.end)) return refuse(RangeField::End, 0);
        if (result.start > top()) return refuse(RangeField::Start, kAddressBeyondTop);
        if (result.end > top()) return refuse(RangeField::End, kAddressBeyondTop);
        if (result.end < result.start) return refuse(RangeField::Start, kStartAboveEnd);
    }
    std::uint32_t mapped = 0;
    std::uint32_t attribute = 0;
    if (!core_.IN1_Check_Map || core_.IN1_Check_Map(result.start, result.end, &mapped, &attribute) != 1 ||
        mapped == 0)
        return refuse(RangeField::None, 0);
    result.accepted = true;
    return result;
}

std::string formatAddress(std::uint32_t address, std::int32_t digits) {
    char text[16];
    // The width is a minimum: 0x1F at 6 digits gives 00001F, 0x12345 at 4 still gives 12345.
    std::snprintf(text, sizeof text, "%0*X", std::clamp(digits, 1, 8), address);
    return text;
}

}  // namespace qel::host
