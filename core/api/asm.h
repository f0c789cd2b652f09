// The assembler's and disassembler's exports: one line of assembly source
// into machine code, and one instruction of target memory or of given bytes
// as address, object-code and instruction texts, and the listing line.
// Every text or code pointer points into the core library's buffers, which
// the next call of the same family overwrites.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

extern "C" {
// Disassembles the instruction at *address in target memory; *address
// advances to the next instruction. 1, or 0 with the current error
// (26000 for undecodable bytes; a failed memory read keeps its own).
QEL_EXPORT int ASM_MakeUnAsm(std::uint32_t* address, char** addressText, char** codeText,
                             char** instructionText);
// The same for `count` bytes the caller supplies.
QEL_EXPORT int ASM_TranslateUnAsm(std::uint32_t* address, const std::uint8_t* bytes,
                                  std::uint16_t count, char** addressText, char** codeText,
                                  char** instructionText);
// The listing line of the instruction at *address: address, object code,
// label and instruction at columns 0, 9, 29 and 39, ending in a line break.
QEL_EXPORT int ASM_MakeUnLasm(std::uint32_t* address, char** line);
QEL_EXPORT int ASM_Get_UnLasm(std::uint32_t* address, char** line);
// The title line of such a listing.
QEL_EXPORT void ASM_GetUnAsmTitle(char** title);
// Kept for the callers that bind it; does nothing.
QEL_EXPORT int ASM_TranslateUnLasm();

// Assembles one line at *address, writes its code to target memory and
// advances *address by the line's length. 1, or 0 with the error number
// (26000-26070, or the symbol tables' or the target's own).
QEL_EXPORT int ASM_MakeAsm(std::uint32_t* address, const char* line);
// Assembles one line at `address` without writing memory or defining any
// name: *code points to the line's bytes, *length is its length.
QEL_EXPORT int ASM_TranslateAsm(std::uint32_t address, const char* line, std::uint8_t** code,
                                std::uint32_t* length);
// The operand-width flags of processors that have them; this family has
// none, so setting changes nothing and both read back as 0. Always 1.
QEL_EXPORT int ASM2_SetMXFlag(std::uint32_t m, std::uint32_t x);
QEL_EXPORT int ASM2_GetMXFlag(std::uint32_t* m, std::uint32_t* x);
}
