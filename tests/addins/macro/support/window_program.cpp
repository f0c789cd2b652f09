/*
 * Assembles a custom-window module in memory: the calls before the window, the window prologue, a
 * routine for each handler, then the data the tests read back. Code and data go through one
 * assembler, so a label gives the address of either. The handler table is first laid out as zeros
 * and filled in on a copy of the image, which goes to the module builder together with the globals
 * that locate the table and the message blocks.
 */
#include "window_program.h"

namespace qel::test::macro {
namespace {

// The table and the counters cover codes 0 to 18, so a HandlerSpec's code must be below this.
constexpr std::uint32_t kCodes = 19;
constexpr std::size_t kBlockBytes = 32;

}  // namespace

WindowProgram::WindowProgram(const std::vector<ServiceCallSpec>& before, const std::vector<HandlerSpec>& handlers) {
    Assembler& code = program_.code;
    std::size_t next = 0;
    program_.append(before, next);
    next += before.size();
    code.windowPrologue();
    for (const HandlerSpec& handler : handlers) {
        const std::string name = "handler" + std::to_string(handler.code);
        code.mark(name);
        code.immediate(ENTER, 4, 0);
        code.single(INC, 4, Operand::absolute(runs(handler.code)));
        // Register 3 holds first the block's address and then the word loaded through it, so the
        // address is loaded again in each pass. The copy comes before the handler's calls and
        // keeps the words as they were on entry.
        for (int i = 0; i < 3; ++i) {
            code.lea(3, Operand::absolute("block"));
            code.toRegister(MOV, 4, 3, Operand::disp16(3, std::int16_t(4 * i)));
            code.withRegister(MOV, 4, Operand::absolute(word(handler.code, i)), 3);
        }
        program_.append(handler.calls, next);
        // With two calls before the window and three in the first handler, the second handler's
        // results start at "result5".
        next += handler.calls.size();
        if (handler.loops) {
            code.mark(name + "_loop");
            code.jumpTo(JMP, name + "_loop");
        }
        code.mark(name + "_end");
        code.plain(RET);
    }
    program_.finish();
    // Codes without a handler get their labels too, so a test can read a run count of 0 for them.
    for (std::uint32_t c = 0; c < kCodes; ++c) {
        code.mark(runs(c));
        code.word(0);
        for (int i = 0; i < 3; ++i) {
            code.mark(word(c, i));
            code.word(0);
        }
    }
    code.mark("_Handle");
    for (std::uint32_t c = 0; c < kCodes; ++c) code.word(0);
    code.mark("block");
    code.space(kBlockBytes);
    code.mark("pre");
    code.space(kBlockBytes);

    Bytes image = code.bytes();
    const std::uint32_t table = code.address("_Handle");
    ModuleBuilder builder;
    for (const HandlerSpec& handler : handlers) {
        const std::string name = "handler" + std::to_string(handler.code);
        // An offset into the image, not an address: code 2 lies 8 bytes after the start of the
        // table.
        const std::uint32_t at = table + 4 * handler.code - code.origin();
        const std::uint32_t h = code.address(name);
        // Stored low byte first: 0x00012345 becomes 45 23 01 00.
        for (int i = 0; i < 4; ++i) image[at + std::size_t(i)] = std::uint8_t(h >> (8 * i));
        builder.function("_" + name, h, code.address(name + "_end"));
    }
    builder.loadAddress(code.origin())
        .image(image)
        .global("_Handle", table)
        .global("_HandleMsgBlock", code.address("block"))
        .global("_HandleMsgBlockPre", code.address("pre"));
    module = builder.build();
}

}  // namespace qel::test::macro
