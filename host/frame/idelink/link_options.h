// The IDE link's own options on the program's command line: -ed, -op, -zim
// and -zdi, written with "-" or "/", names in any case, the value after "=".
// Header-only, so that the start-up's option parser knows them without the
// link itself.
#pragma once

#include "platform/settings/ascii_case.h"

#include <string_view>

namespace qel::host::idelink {

// The name of an option word ("-name=value" or "/name"); empty for any other word.
inline std::string_view optionName(std::string_view word) {
    if (word.empty() || (word[0] != '-' && word[0] != '/')) return {};
    const auto equals = word.find('=');
    return word.substr(1, equals == std::string_view::npos ? std::string_view::npos : equals - 1);
}

// True for a word of the link's own options, which the start-up leaves to the link.
inline bool isLinkOption(std::string_view word) {
    const std::string_view name = optionName(word);
    for (const std::string_view option : {"ed", "op", "zim", "zdi"}) {
        if (settings::equalsIgnoringCase(name, option)) return true;
    }
    return false;
}

}  // namespace qel::host::idelink
