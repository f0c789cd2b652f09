// What gdb prints for expressions on a program file, as text: the part
// after "$n = " of `print/FORMAT EXPR`, one per expression.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qel::test {

// format: "" for plain print, else "x" or "t". All nothing without gdb.
std::vector<std::optional<std::string>> gdbPrinted(const std::filesystem::path& program,
                                                   const std::vector<std::string>& expressions,
                                                   const std::string& format);

// The top-level "name = value" pairs of a printed structure.
std::vector<std::pair<std::string, std::string>> printedMembers(const std::string& text);

}  // namespace qel::test
