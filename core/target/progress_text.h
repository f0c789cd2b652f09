// What a progress text puts in the dialog's progress area: "50 %" (blanks
// before the number allowed) draws a bar at that position labelled with the
// text; a number followed by another word shows that word; anything else is
// shown as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qel::core {

struct ProgressDisplay {
    std::optional<int> percent;  // a bar at this position, 0 to 100
    std::string text;            // the bar's label or the text shown
};

ProgressDisplay interpretProgressText(std::string_view text);

}  // namespace qel::core
