// The memory range typed into the Save Disasm and Upload dialogs: both
// addresses evaluated as hexadecimal expressions, kept within the target's
// address space and in order, and the range mapped. A refusal names the
// field the user should correct.
#pragma once

#include "host/frame/app/core_functions.h"
#include "host/frame/dialogs/dialog_errors.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qel::host {

// Longest address text the fields take; a longer one is refused with
// "The expression is too long".
inline constexpr std::size_t kMaxAddressText = 254;
inline constexpr int kExpressionTooLong = 1801;

// "beyond the top address" and "start above end".
inline constexpr int kAddressBeyondTop = 6601;
inline constexpr int kStartAboveEnd = 6610;

enum class RangeField { None, Start, End };

struct RangeCheck {
    bool accepted = false;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    // The field to focus after a refusal; None leaves the focus where it is.
    RangeField focus = RangeField::None;
};

// The order of the checks differs: the listing checks each field in turn
// and leaves the focus alone for a reversed range, the upload evaluates both
// first and sends the user to the start field.
enum class RangeOrder { Listing, Upload };

class QEL_EXPORT AddressRangeCheck {
public:
    AddressRangeCheck(const CoreFunctions& core, DialogErrors errors)
        : core_(core), errors_(std::move(errors)) {}

    RangeCheck check(std::string_view startText, std::string_view endText, RangeOrder order) const;

private:
    bool evaluate(std::string_view text, std::uint32_t& value) const;
    std::uint32_t top() const;

    const CoreFunctions& core_;
    DialogErrors errors_;
};

// An address as the dialogs show it: upper-case hexadecimal, zero-filled to
// the target's address digits (at least 1, at most 8).
QEL_EXPORT std::string formatAddress(std::uint32_t address, std::int32_t digits);

}  // namespace qel::host
