// How lists tell apart the functions that print alike: gcc makes pieces of
// one function at -O2 (the part it splits off, a clone for some callers),
// each a record of the function's own name with code of its own. Where a
// list holds two that print alike, each is followed by the address its code
// starts at. Header-only because the command language and the host's
// windows bind the core by name and cannot link its internals, yet both
// lists must tell the pieces apart alike.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace qel::core {

struct PrintedFunction {
    std::string text;  // the printed signature
    std::uint32_t start = 0;
};

// "flash_erase at 010290h": the text with the piece's start address.
inline std::string functionPieceText(const std::string& text, std::uint32_t start) {
    char address[16];
    std::snprintf(address, sizeof address, "%06Xh", static_cast<unsigned>(start));
    return text + " at " + address;
}

// The texts a list shows, in the order given: a text that no other entry
// prints stays as it is.
inline std::vector<std::string> distinctFunctionTexts(const std::vector<PrintedFunction>& functions) {
    std::map<std::string, int> count;
    for (const PrintedFunction& f : functions) ++count[f.text];
    std::vector<std::string> texts;
    texts.reserve(functions.size());
    for (const PrintedFunction& f : functions)
        texts.push_back(count[f.text] > 1 ? functionPieceText(f.text, f.start) : f.text);
    return texts;
}

}  // namespace qel::core
