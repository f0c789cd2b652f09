// What a spin control attached to an edit field does to the field's number,
// without the control: an arrow (or an arrow key in the field) steps the
// number the field shows, kept inside the spin's range, and writes it back
// as plain decimal digits. A field whose text is no number steps from the
// value the spin last knew.
#pragma once

#include "platform/portable_types.h"

#include <optional>
#include <string>
#include <string_view>

namespace qel::host {

struct SpinRange {
    int low = 0;
    int high = 0;
};

// The field's text as a number: blanks around it allowed, otherwise decimal
// digits only, at most nine of them.
QEL_EXPORT std::optional<int> spinFieldNumber(std::string_view text);

// The value after `steps` presses (Up counts +1, Down -1) from the field's
// text, or from `last` when the text is no number; always inside the range,
// so a step from a number beyond either end lands on that end.
QEL_EXPORT int steppedSpinValue(std::string_view text, int last, SpinRange range, int steps);

// The text the spin writes into its field: no sign for 0 and up, no
// thousands separators whatever the locale.
QEL_EXPORT std::string spinText(int value);

}  // namespace qel::host
