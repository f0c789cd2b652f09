#include "tests/host/frame/dulo_program_fixture.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace qel::host::test {

namespace {

// dulo_main counts A0 round a whole word four times over (INC.W A0; JNE
// back), so that the target runs long enough for the run poll to see it
// running, then calls dulo_sub and starts again; dulo_sub only returns.
// Absolute operands are 24 bits, low byte first.
constexpr const char* kDuloProgram = R"(int counter = 5;
unsigned char table[8];
__asm__(".text\n"
        ".globl dulo_main\n"
        "dulo_main:\n"
        "  .rept 4\n"
        "  .byte 0xA1, 0x8E, 0x9A, 0xFD\n"
        "  .endr\n"
        "  .byte 0xCD, 0x30, 0x00, 0x01\n"
        "  .byte 0xCC, 0x00, 0x00, 0x01\n"
        "  .org 0x30\n"
        ".globl dulo_sub\n"
        "dulo_sub:\n"
        "  .byte 0xDE, 0xDF\n");
)";

}  // namespace

std::optional<std::filesystem::path> buildDuloProgram(const std::filesystem::path& folder,
                                                      const std::string& moreC) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "prog.c") << kDuloProgram << moreC;
    const std::string compile = "cd '" + folder.string() +
                                "' && gcc -m32 -O0 -gdwarf-2 -gstrict-dwarf -nostdlib -static "
                                "-Wl,-Ttext=0x10000 -Wl,--build-id=none prog.c -o prog.elf 2>/dev/null";
    if (std::system(compile.c_str()) != 0) return std::nullopt;
    return folder / "prog.elf";
}

}  // namespace qel::host::test
