// The assembler symbol-file reader's table of fields: every number of the
// file (a word of hexadecimal digits: addresses, sizes, bit numbers, the
// indexes of functions, sources and sections, line numbers), with its place
// and its bound. The reader reads words, so a field may change its length:
// each is written in turn at 0, at its bound and one past it (in decimal
// and in hexadecimal, which the reader takes by the field), at the 32-bit
// edges and past 32 bits. A bit number's bound is the bits of a byte; any
// other number's bound is its value (valid there, one past it the last
// index or address plus one). And each symbol's name (a line's first word),
// whose length is held to what the symbol tables store: empty, at the
// longest and one past it.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/seed_folder.h"

namespace qel::fuzz {

struct TextField {
    std::size_t at = 0;
    std::size_t length = 0;
    std::uint64_t bound = 0;
    bool name = false;  // a name, whose length is the field
};

// `longestName`: the most characters a symbol's name may have.
inline std::vector<TextField> asmsymFields(std::string_view text, std::uint64_t longestName) {
    std::vector<TextField> fields;
    const auto endsWord = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '-' || c == ')'; };
    bool bitLines = false;  // the lines after a bit symbol directive
    std::size_t word = 0;   // the word's place on its line
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\n') {
            word = 0;
            ++at;
            continue;
        }
        if (word == 0 && text[at] == '#')
            bitLines = text.substr(at).starts_with("#GLOBAL BIT") || text.substr(at).starts_with("#LOCAL BIT");
        std::size_t end = at;
        while (end < text.size() && !endsWord(text[end])) ++end;
        if (end == at) {
            ++at;
            continue;
        }
        const std::string_view w = text.substr(at, end - at);
        bool hex = w.size() <= 8;
        for (char c : w) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
        // A line's first word is a name, or a number (a section's key, a
        // source's line): it is tried as both. A bit symbol's line: name,
        // bit number, address.
        if (word == 0 && w[0] != '#' && w[0] != '(') fields.push_back({at, w.size(), longestName, true});
        if (hex) {
            const bool bitNumber = bitLines && word == 1 && text[at - 1] != '#';
            fields.push_back({at, w.size(), bitNumber ? std::uint64_t{8} : std::stoull(std::string(w), nullptr, 16)});
        }
        ++word;
        at = end;
    }
    return fields;
}

// The text with each field in turn at each edge; `prefix` goes before each.
inline std::size_t writeTextFieldEdges(SeedFolder& seeds, const std::string& name, std::string_view text,
                                       const std::vector<TextField>& fields, std::string_view prefix) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TextField& f = fields[i];
        std::vector<std::string> edges;
        if (f.name) {
            for (std::uint64_t length : {std::uint64_t{0}, f.bound, f.bound + 1}) edges.emplace_back(length, 'n');
        } else {
            edges = {"0", "FFFFFFFF", "100000000", "7FFFFFFF", "80000000", "4294967296", ""};
            for (std::uint64_t value : {f.bound, f.bound + 1}) {
                char number[24];
                std::snprintf(number, sizeof number, "%llX", static_cast<unsigned long long>(value));
                edges.push_back(number);
                std::snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>(value));
                edges.push_back(number);
            }
        }
        std::vector<std::string> done;
        for (const std::string& edge : edges) {
            if (std::find(done.begin(), done.end(), edge) != done.end()) continue;
            done.push_back(edge);
            std::string seed(prefix);
            seed.append(text.substr(0, f.at)).append(edge).append(text.substr(f.at + f.length));
            seeds.write(name + "-number" + std::to_string(i) + "-" + std::to_string(done.size()), seed);
            ++written;
        }
    }
    return written;
}

}  // namespace qel::fuzz
