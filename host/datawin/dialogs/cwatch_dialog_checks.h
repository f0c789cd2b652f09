// The checks of "Set Array Size" and of the source window's "Address"
// dialog, without their windows.
#pragma once

#include "host/datawin/cwatch/cwatch_model.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/dialogs/dialog_errors.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qel::host {

// Both texts as decimal expressions, start not above end (unsigned);
// anything else beeps.
std::optional<ArrayRange> checkArraySize(const CoreFunctions& core, const DialogErrors& errors,
                                         const std::string& start, const std::string& end);

// An address (hexadecimal, at most the target's top address; 2200 above
// it) or a line number (decimal, above 0; beeps otherwise). An expression
// that does not evaluate shows the evaluator's error.
std::optional<std::uint32_t> checkSrcAddress(const CoreFunctions& core, const DialogErrors& errors,
                                             const std::string& text, bool addressMode);

}  // namespace qel::host
