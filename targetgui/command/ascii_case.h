// Case changes of command words: ASCII letters only, in place; other bytes
// (UTF-8 or 8-bit texts) stay as they are.
#pragma once

#include <string>

namespace qel::targetgui {

inline void toLower(char* text) {
    for (; *text; ++text) {
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
    }
}

inline void toUpper(char* text) {
    for (; *text; ++text) {
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
    }
}

// An upper-case copy of a word; null reads as empty.
inline std::string upperCopy(const char* text) {
    std::string word = text ? text : "";
    toUpper(word.data());
    return word;
}

}  // namespace qel::targetgui
