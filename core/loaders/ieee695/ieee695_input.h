// The bytes of one part of a module file, read through a 4096-byte window
// that is moved along the file, with the field forms every part uses:
// numbers, names and values. Nothing is ever read past the file's end: a
// field that would reach past it throws Ieee695FormatError, as does a field
// that is not in a form the reader takes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "core/loaders/buffered_file_reader.h"
#include "core/symbols/string_arena.h"

namespace qel::core::loaders::ieee695 {

// The part being read is not as the reader expects; the driver turns it into
// the part's failure.
class Ieee695FormatError : public std::exception {
public:
    const char* what() const noexcept override { return "malformed module file"; }
};

// The longest name the symbol tables and the database can keep.
inline constexpr std::size_t kLongestName = CStringArena::kMaxAllocation - 1;

class Ieee695Input {
public:
    static constexpr std::size_t kWindow = 4096;

    // Reads `file` (open, not owned, `fileSize` bytes long) from `offset`.
    Ieee695Input(std::FILE* file, std::uint64_t fileSize, std::uint64_t offset);

    // Bytes consumed since the offset: the ids and the progress of the
    // debug information part.
    std::uint32_t position() const { return static_cast<std::uint32_t>(at_ - start_); }
    std::uint64_t absolute() const { return at_; }
    std::uint64_t bytesLeft() const { return at_ < size_ ? size_ - at_ : 0; }

    // The next byte without consuming it; none at the file's end.
    std::optional<std::uint8_t> peek();
    // True when a next byte exists and is below the record codes.
    bool fieldFollows();
    std::uint8_t byte();
    // Consumes one byte that must be `expected`.
    void expect(std::uint8_t expected);
    // Gives the last byte back.
    void unread();

    std::uint32_t number();
    // `count` numbers read and dropped.
    void skipNumbers(int count);
    std::string name();
    // An address expression: its last number, negated by a negation that
    // follows it; function codes and variable letters are passed over.
    std::uint32_t value();

    // Throws unless `count` items of at least one byte each fit in the rest
    // of the file: a count read from the file never drives a loop longer
    // than the file.
    void requireCount(std::uint64_t count);

private:
    bool inWindow() const;
    void moveWindow();

    std::FILE* file_;
    std::uint64_t size_;
    std::uint64_t start_;
    std::uint64_t at_;
    BufferedFileReader window_;
    std::uint64_t windowStart_ = 0;
};

}  // namespace qel::core::loaders::ieee695
