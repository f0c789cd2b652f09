// Assembling one line through the exported entry point, as text: the bytes
// in hexadecimal ("8E 11"), or "E" and the error number ("E26014").
#pragma once

#include "core/api/asm.h"
#include "core/asm/instruction_decoder.h"
#include "core/asm/instruction_text.h"
#include "core/target/error_state.h"

#include <cstdio>
#include <string>

namespace qel::asm_::line::test {

inline constexpr std::uint32_t kAt = 0x1000;

inline std::string hexText(const std::uint8_t* bytes, std::size_t count) {
    std::string text;
    char pair[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        if (!text.empty()) text += ' ';
        text += pair;
    }
    return text;
}

inline std::string translate(const std::string& line, std::uint32_t address = kAt) {
    core::errorState().clear();
    std::uint8_t* code = nullptr;
    std::uint32_t length = 0;
    if (ASM_TranslateAsm(address, line.c_str(), &code, &length) != 1)
        return "E" + std::to_string(core::errorState().error());
    return hexText(code, length);
}

// The instruction the line assembles to, as the disassembler prints it with
// single blanks; "E" and the error number when the line fails, "+" and the
// bytes the decoder did not take when it took fewer than were produced.
inline std::string decoded(const std::string& line, std::uint32_t address = kAt) {
    core::errorState().clear();
    std::uint8_t* code = nullptr;
    std::uint32_t length = 0;
    if (ASM_TranslateAsm(address, line.c_str(), &code, &length) != 1)
        return "E" + std::to_string(core::errorState().error());
    const Instruction instruction = decode({code, length}, address);
    std::string text;
    for (char c : instructionText(instruction, {})) {
        if (c == ' ' && !text.empty() && text.back() == ' ') continue;
        text += c;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (instruction.length != length) text += " +" + hexText(code + instruction.length, length - instruction.length);
    return text;
}

}  // namespace qel::asm_::line::test
