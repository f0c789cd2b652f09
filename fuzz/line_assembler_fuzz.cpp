// Feeds any text to the line assembler as one line: every input must end in
// code or an error number, never a crash, a hang or a stray access.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/api/asm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    // The first three bytes choose the address, the rest is the line.
    const std::uint32_t address = static_cast<std::uint32_t>(data[0] | data[1] << 8 | data[2] << 16);
    const std::string line(reinterpret_cast<const char*>(data + 3), size - 3);
    std::uint8_t* code = nullptr;
    std::uint32_t length = 0;
    if (ASM_TranslateAsm(address, line.c_str(), &code, &length) == 1 && length > 0 && code) {
        // Touch every byte the assembler says it produced.
        volatile std::uint8_t sum = 0;
        for (std::uint32_t i = 0; i < length && i < 1024; ++i) sum = static_cast<std::uint8_t>(sum + code[i]);
    }
    return 0;
}
