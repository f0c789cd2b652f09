// The formatted output of the printf services: a format text from program
// memory expanded with the program's service arguments.
#pragma once

#include <cstdint>
#include <string>

namespace qel::macro {

class MacroMachine;

inline constexpr std::size_t kMaxFormatOutput = 1024;

struct FormattedText {
    std::string text;     // the first 1,024 characters of the expansion
    std::uint64_t count;  // every character the expansion has, kept or not
};

// The format text at `formatAddress` expanded; conversions take service
// arguments from index `firstArgument` on.
FormattedText MacroFormat(MacroMachine& machine, std::uint32_t formatAddress, int firstArgument);

}  // namespace qel::macro
