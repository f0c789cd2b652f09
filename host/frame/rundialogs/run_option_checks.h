// What the Go, Step and Over option dialogs accept: a start address given
// as a hexadecimal address expression or as a source file and a decimal
// line, and a positive number of steps. A refusal shows its error and keeps
// the dialog open.
#pragma once

#include "host/frame/app/core_functions.h"
#include "host/frame/dialogs/dialog_errors.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel::host {

// Longest text the fields take.
inline constexpr std::size_t kMaxRunOptionText = 255;

// "Address value is out of range." and "Value is under ( %d )."
inline constexpr int kAddressOutOfRange = 2200;
inline constexpr int kValueUnder = 2203;
// "Data value is out of range."
inline constexpr int kDataOutOfRange = 2201;
inline constexpr std::uint32_t kMaxPassCount = 255;

// The Go option dialog's fields as it opens: the program counter, and its
// source line when the program has one there.
struct GoPreset {
    std::uint32_t address = 0;
    std::string addressText;
    std::string file;
    std::int32_t line = 0;
    std::string lineText;
    // False: the program has no source lines, so only an address can be given.
    bool sourceLines = false;
};

class QEL_EXPORT RunOptionChecks {
public:
    RunOptionChecks(const CoreFunctions& core, DialogErrors errors) : core_(core), errors_(std::move(errors)) {}

    GoPreset goPreset() const;
    // The address of an address expression, in mapped memory.
    std::optional<std::uint32_t> goAddress(std::string_view text) const;
    // The address of a line of a source file.
    std::optional<std::uint32_t> goLine(const std::string& file, std::string_view lineText) const;
    // A step count, 1 or more.
    std::optional<std::int32_t> runCount(std::string_view text) const;
    // A breakpoint's pass count, 1 to 255.
    std::optional<std::uint32_t> passCount(std::string_view text) const;

private:
    bool evaluate(std::string_view text, int radix, std::uint32_t& value, int symbolFirst = 0) const;
    std::optional<std::uint32_t> withinTarget(std::uint32_t address) const;

    const CoreFunctions& core_;
    DialogErrors errors_;
};

}  // namespace qel::host
