/*
 * Derives the highest coverage base from the core, formats base and limit for display, and applies
 * a typed expression. Apply() changes base only after both target calls succeed, so a failure
 * leaves it as it was.
 */
#include "host/srcwin/coverage_base.h"

#include <algorithm>
#include <cstdio>

namespace qel::srcwin {

CoverageBase::CoverageBase(const qel::host::CoreFunctions& core, std::uint32_t start) : base(start), core_(core) {
    const auto highest = core_.IN1_Get_mcu_info ? std::uint32_t(core_.IN1_Get_mcu_info(263)) : 0u;
    const auto size = core_.IN1_Get_service_info ? std::uint32_t(core_.IN1_Get_service_info(1002)) : 0u;
    // A highest address of 0xFFFFFF and a size of 0x10000 give 0xFF0000, from where the area ends
    // exactly at the highest address.
    limit = highest - size + 1;
}

std::string CoverageBase::baseText() const {
    int digits = core_.IN1_Get_mcu_info ? core_.IN1_Get_mcu_info(264) : 8;
    // At most 8 digits keeps the text within its buffer.
    digits = std::clamp(digits, 1, 8);
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, base);
    return text;
}

std::string CoverageBase::rangeText() const {
    char text[32];
    std::snprintf(text, sizeof text, "0 - %X:", limit);
    return text;
}

CoverageBase::Result CoverageBase::Apply(const std::string& text) {
    std::uint32_t value = 0;
    if (!core_.EXP_Eval || !core_.EXP_Eval(text.c_str(), 16, 0, &value)) return Result::EvaluationFailed;
    // Values from 0x80000000 up are refused, not clipped.
    if (std::int32_t(value) < 0) return Result::OutOfRange;
    // 0x12345 rounds down to 0x10000 before the limit is applied.
    value = std::min(value & ~0xFFFFu, limit);
    if (value != base) {
        // The target keeps the base it had when either step fails.
        if (!core_.IN1_Set_cv_base || !core_.IN1_Set_cv_base()) return Result::SetFailed;
        if (!core_.IN1_Set_cv_mode_append || !core_.IN1_Set_cv_mode_append()) return Result::SetFailed;
        base = value;
    }
    return Result::Done;
}

}  // namespace qel::srcwin
