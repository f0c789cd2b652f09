// The disassembly functions behind the ASM_ exports, with the process-wide
// result buffers whose pointers the exports hand out. Not reentrant: each
// call overwrites the texts of the one before.
#pragma once

#include "core/asm/disassembly_services.h"
#include "core/asm/instruction_decoder.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace qel::asm_ {

// "Address value is out of range.": the bytes cannot be decoded, or the
// listing refuses the address.
inline constexpr std::uint32_t kErrorUndecodable = 26000;

class Disassembler {
public:
    static constexpr std::size_t kAddressTextSize = 16;
    static constexpr std::size_t kCodeTextSize = 2048;
    static constexpr std::size_t kInstructionTextSize = 1024;
    static constexpr std::size_t kLineSize = 1024;
    // Object code shows at most this many bytes.
    static constexpr std::size_t kMaxCodeBytes = 1024;

    explicit Disassembler(DisassemblyServices& services);
    void setServices(DisassemblyServices& services) { services_ = &services; }

    // One instruction of target memory at `address`, which advances to the
    // next instruction. 1 on success; 0 with 26000 for undecodable bytes; a
    // failed memory read's own result and error.
    int disassembleMemory(std::uint32_t& address);
    // One instruction from the given bytes. 1, or 0 with 26000.
    int translate(std::uint32_t& address, std::span<const std::uint8_t> bytes);

    struct ListingResult {
        int result = 0;
        // Whether the caller receives the line pointer (not for a refused
        // address or a failed read).
        bool lineStored = false;
    };
    // The listing line of the instruction at `address`.
    ListingResult listingLine(std::uint32_t& address);

    // The result buffers, handed to the exports' callers.
    char* addressText() { return addressText_.data(); }
    char* codeText() { return codeText_.data(); }
    char* instructionText() { return instructionText_.data(); }
    char* line() { return line_.data(); }
    char* title() { return title_.data(); }

private:
    struct Window {
        std::array<std::uint8_t, kMaxInstructionBytes> bytes{};
        std::size_t count = 0;
        std::span<const std::uint8_t> view() const { return {bytes.data(), count}; }
    };
    // Reads the instruction window; 1, or the failing read's result.
    int readWindow(std::uint32_t address, Window& window);

    DisassemblyServices* services_;
    Window window_;
    std::array<char, kAddressTextSize> addressText_{};
    std::array<char, kCodeTextSize> codeText_{};
    std::array<char, kInstructionTextSize> instructionText_{};
    std::array<char, kLineSize> line_{};
    std::array<char, 64> title_{};
};

// The process-wide disassembler, using the core's services.
Disassembler& disassembler();

}  // namespace qel::asm_
