// The disassembler's exports: one instruction of target memory or of given
// bytes as address, object-code and instruction texts, and the listing line.
// Every text pointer points into the core library's buffers, which the next
// call of any of these functions overwrites.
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
}
