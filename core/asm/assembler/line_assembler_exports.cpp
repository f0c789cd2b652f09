// The line assembler's exported functions and the mode-flag pair kept for
// callers that share one interface with processors that have M and X flags.
#include "core/api/asm.h"
#include "core/asm/assembler/line_assembler.h"
#include "core/target/error_state.h"

namespace {

using qel::asm_::line::AsmStatus;
namespace err = qel::asm_::line::err;

// Maps a status to the exported 1 or 0. An error that was already reported is not raised again, so
// the number in the error state stays.
int finish(AsmStatus status) {
    if (status == err::kOk) return 1;
    if (status != err::kAlreadyReported) qel::core::errorState().raise(status);
    return 0;
}

}  // namespace

extern "C" {

QEL_EXPORT int ASM_MakeAsm(std::uint32_t* address, const char* line) {
    if (!address) return finish(err::kAddressOutOfRange);
    if (!line) return finish(err::kSyntax);
    return finish(qel::asm_::line::lineAssembler().make(*address, line));
}

QEL_EXPORT int ASM_TranslateAsm(std::uint32_t address, const char* line, std::uint8_t** code,
                                std::uint32_t* length) {
    if (!line) return finish(err::kSyntax);
    auto& assembler = qel::asm_::line::lineAssembler();
    const AsmStatus status = assembler.translate(address, line);
    // The outputs are set even for a line that failed after its head. The code pointer leads into
    // the assembler's own buffer: the caller must not free it and should copy the bytes before the
    // next line is assembled.
    if (assembler.pastHead()) {
        if (code) *code = assembler.code();
        if (length) *length = static_cast<std::uint32_t>(assembler.length());
    }
    return finish(status);
}

// Accepts the flags and stores nothing; ASM2_GetMXFlag answers 0 for both.
QEL_EXPORT int ASM2_SetMXFlag(std::uint32_t, std::uint32_t) { return 1; }

QEL_EXPORT int ASM2_GetMXFlag(std::uint32_t* m, std::uint32_t* x) {
    if (m) *m = 0;
    if (x) *x = 0;
    return 1;
}

}
