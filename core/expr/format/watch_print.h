// The three texts of an evaluated expression (type, value, detail) in the
// watch form of the windows and the script form of the command language,
// and the display-string flag both read.
#pragma once

#include "core/api/cexp.h"

#include <cstdint>
#include <string>

namespace qel::core::expr::format {

struct WatchTexts {
    std::string type;
    std::string value;
    std::string detail;
};

struct PrintOutcome {
    bool made = true;
    WatchTexts texts;
};

// The flag lives as long as the library; only 1 shows char texts.
class WatchFormatting {
public:
    std::int32_t displayString = 0;
};

WatchFormatting& watchFormatting();

// The answer's type may be stripped and walked in place.
PrintOutcome printWatchForm(ANSWER_tag* answer, std::int32_t radix);
PrintOutcome printScriptForm(ANSWER_tag* answer, std::int32_t radix);
// The watch form on the RAM-monitor copy; not made when any byte lay
// outside the window. status receives the RAM monitor's status word (0 then).
PrintOutcome printRamMonitorForm(ANSWER_tag* answer, std::int32_t radix, std::int32_t& status);

}  // namespace qel::core::expr::format
