// The disassembler's exported functions: argument checks and conversions
// around the process-wide Disassembler.
#include "core/api/asm.h"
#include "core/asm/disassembler.h"
#include "core/target/error_state.h"

#include <span>

namespace {

using qel::asm_::Disassembler;

// Passes on the pointers the accessors return, without copying the text. Each target may be null
// when the caller does not want that text. Call it only after a result of 1.
void storeTexts(Disassembler& d, char** addressText, char** codeText,
                char** instructionText) {
    if (addressText) *addressText = d.addressText();
    if (codeText) *codeText = d.codeText();
    if (instructionText) *instructionText = d.instructionText();
}

// Gives a null address the same outcome as undecodable code: the error is set and the export
// returns 0.
int refuse() {
    qel::core::errorState().raise(qel::asm_::kErrorUndecodable);
    return 0;
}

}  // namespace

extern "C" {

QEL_EXPORT int ASM_MakeUnAsm(std::uint32_t* address, char** addressText, char** codeText,
                             char** instructionText) {
    if (!address) return refuse();
    Disassembler& d = qel::asm_::disassembler();
    const int result = d.disassembleMemory(*address);
    // With another result the caller's text pointers keep their old values.
    if (result == 1) storeTexts(d, addressText, codeText, instructionText);
    return result;
}

QEL_EXPORT int ASM_TranslateUnAsm(std::uint32_t* address, const std::uint8_t* bytes,
                                  std::uint16_t count, char** addressText, char** codeText,
                                  char** instructionText) {
    if (!address) return refuse();
    // Null bytes become an empty window whatever count says, so translate gets no length without
    // data behind it.
    const std::span<const std::uint8_t> window =
        bytes ? std::span<const std::uint8_t>(bytes, count) : std::span<const std::uint8_t>();
    Disassembler& d = qel::asm_::disassembler();
    const int result = d.translate(*address, window);
    if (result == 1) storeTexts(d, addressText, codeText, instructionText);
    return result;
}

QEL_EXPORT int ASM_MakeUnLasm(std::uint32_t* address, char** line) {
    if (!address) return refuse();
    Disassembler& d = qel::asm_::disassembler();
    const Disassembler::ListingResult listing = d.listingLine(*address);
    // The line is handed out on lineStored rather than on the result, so a caller must check the
    // result separately.
    if (listing.lineStored && line) *line = d.line();
    return listing.result;
}

QEL_EXPORT int ASM_Get_UnLasm(std::uint32_t* address, char** line) {
    return ASM_MakeUnLasm(address, line);
}

QEL_EXPORT void ASM_GetUnAsmTitle(char** title) {
    if (title) *title = qel::asm_::disassembler().title();
}

// Takes no arguments and reports failure without raising an error.
QEL_EXPORT int ASM_TranslateUnLasm() { return 0; }

}
