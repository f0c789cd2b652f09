// What the symbol file's blocks collect for the SECTION block to apply.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/loaders/asmsym/asmsym_directives.h"

namespace qel::core::loaders::asmsym {

struct AsmSymLocalRecord {
    AsmSymToken kind;  // LocalLabel, LocalSymbol or LocalBit
    std::uint32_t value;
    std::uint32_t bit;
    std::string name;
};

// Start and last as written: offsets in a relocatable section.
struct AsmSymFuncRecord {
    std::string name;
    std::uint32_t start;
    std::uint32_t last;
};

struct AsmSymLineRecord {
    std::uint32_t address;
    std::uint32_t line;
    std::uint32_t sectionKey;
};

struct AsmSymSectionRecord {
    std::string object;
    bool absolute;
    std::uint32_t start;

    // An offset in the section as a target address.
    std::uint32_t place(std::uint32_t value) const { return absolute ? value : value + start; }
};

// Multimaps keep the file's order within one key.
struct AsmSymTables {
    std::multimap<std::uint32_t, AsmSymLocalRecord> locals;
    std::map<std::uint32_t, std::uint32_t> functionSections;
    std::multimap<std::uint32_t, AsmSymFuncRecord> functions;
    std::vector<std::string> sources;
    std::multimap<std::string, AsmSymLineRecord> lines;
};

using AsmSymSections = std::map<std::uint32_t, AsmSymSectionRecord>;

}  // namespace qel::core::loaders::asmsym
