// The coverage area's base address: what the "BASE" dialog offers and
// what its OK does, without the toolkit.
#pragma once

#include "host/frame/app/core_functions.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <string>

namespace qel::srcwin {

struct QEL_EXPORT CoverageBase {
    explicit CoverageBase(const qel::host::CoreFunctions& core, std::uint32_t base);

    // The highest base allowed: the highest target address less the size
    // of the coverage area, plus 1.
    std::uint32_t limit = 0;
    std::uint32_t base = 0;
    // The base as shown: hexadecimal, zero-padded to the address digits.
    std::string baseText() const;
    // "0 - %X:" with the limit.
    std::string rangeText() const;

    enum class Result { EvaluationFailed, OutOfRange, SetFailed, Done };
    // Evaluates the text; a value rounded down to 64 KiB and clipped to the
    // limit becomes the base when the target takes it.
    Result Apply(const std::string& text);

private:
    const qel::host::CoreFunctions& core_;
};

}  // namespace qel::srcwin
