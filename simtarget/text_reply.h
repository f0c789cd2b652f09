#pragma once
// The text reply frame of a command: "(", the state, the data, ")"; and the
// check every hexadecimal field of a setting goes through.

#include <algorithm>
#include <string>
#include <string_view>

#include "simtarget/hex_text.h"

namespace qel::sim {

inline std::string reply(char state, std::string_view data = {}) {
    std::string out{'(', state};
    out += data;
    out.push_back(')');
    return out;
}

inline bool allHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return hexDigitValue(c).has_value(); });
}

}  // namespace qel::sim
