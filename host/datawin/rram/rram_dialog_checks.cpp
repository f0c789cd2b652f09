/*
 * Judges what the user entered in the RAM monitor dialogs and reports it as values, so the dialogs
 * decide what to do with their windows. A refusal is an empty optional or a Result other than
 * Accepted.
 */
#include "host/datawin/rram/rram_dialog_checks.h"

#include "host/frame/errors/err_functions.h"

namespace qel::host {

namespace {
constexpr int kErrorPeriodRange = 1400;
constexpr std::size_t kAddressTextLimit = 255;
}  // namespace

std::optional<int> ramMonitorColourIndex(std::uint32_t colour) {
    for (std::size_t i = 0; i < kRamMonitorColours.size(); ++i)
        if (kRamMonitorColours[i].colour == (colour & 0xFFFFFF)) return static_cast<int>(i);
    return std::nullopt;
}

RramSamplingCheck::Result RramSamplingCheck::accept(const std::string& text) const {
    // The kind of the displayed error picks the outcome: a fatal one closes the dialog, any other
    // leaves it open. Without a display the kind is 0.
    auto shown = [this](int number) {
        const std::int32_t kind = show_ ? show_(number) : 0;
        return Result{kind == kErrorKindFatal ? Outcome::CloseKeepingPeriod : Outcome::StayOpen, 0};
    };
    std::uint32_t value = 0;
    if (!core_.EXP_Eval || core_.EXP_Eval(text.c_str(), 10, 0, &value) != 1) return shown(0);
    // Values from 0x80000000 up become negative here and fail the lower bound.
    const auto period = static_cast<std::int32_t>(value);
    if (period < kLowest || period > kHighest) return shown(kErrorPeriodRange);
    return Result{Outcome::Accepted, period};
}

std::optional<std::string> ramAddressText(std::string_view typed) {
    if (typed.size() > kAddressTextLimit) return std::nullopt;
    return std::string(typed);
}

}  // namespace qel::host
