// File > Upload and File > Save Disasm without a target: when each is
// enabled, which dialog each opens, and the listing's line layout.
#include "host/frame/commands/save_file_commands.h"
#include "host/frame/savefiles/disasm_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::host::test {
namespace {

// The service lambda captures nothing and reads this shared object on every call, so a test can
// change an answer after the commands are built. Each test that changes it resets it at the end.
struct Services {
    std::int32_t uploadWhileRunning = 0;
    std::int32_t modeFlags = 0;
};
Services services;

CoreFunctions serviceCore() {
    CoreFunctions core;
    core.IN1_Get_service_info = [](std::int32_t number) {
        return number == 1021 ? services.uploadWhileRunning : number == 1011 ? services.modeFlags : 0;
    };
    return core;
}

TEST(SaveFileCommands, UploadWaitsForAStopUnlessTheTargetReadsWhileRunningAndSaveDisasmIsAlwaysThere) {
    struct Case {
        std::int32_t uploadWhileRunning;
        bool running;
        bool upload;
    };
    // Upload is refused in one combination only: the target is running and service 1021 answers 0.
    // Save Disasm is expected to be enabled in all four.
    const Case cases[] = {{0, false, true}, {0, true, false}, {1, true, true}, {1, false, true}};
    const CoreFunctions core = serviceCore();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.uploadWhileRunning) + (c.running ? " running" : " stopped"));
        services.uploadWhileRunning = c.uploadWhileRunning;
        SaveFileCommandPorts ports;
        ports.running = [&] { return c.running; };
        SaveFileCommands commands(core, ports);
        CommandRouter router;
        commands.addTo(router);
        EXPECT_EQ(router.enabled(kCmdUpload), c.upload);
        EXPECT_TRUE(router.enabled(kCmdSaveDisasm));
    }
    services = {};
}

TEST(SaveFileCommands, SaveDisasmAsksForTheModeFlagsOnlyWhereTheProcessorHasThem) {
    const CoreFunctions core = serviceCore();
    std::vector<std::string> opened;
    SaveFileCommandPorts ports;
    ports.openUpload = [&] { opened.push_back("upload"); };
    ports.openSaveDisasm = [&](bool flags) { opened.push_back(flags ? "disasm with flags" : "disasm"); };
    SaveFileCommands commands(core, ports);
    CommandRouter router;
    commands.addTo(router);
    services.modeFlags = 0;
    router.run(kCmdSaveDisasm);
    // The flag changes while the same commands object stays in use, so the second run passes only
    // if service 1011 is asked when the command runs and not when the object is built.
    services.modeFlags = 1;
    router.run(kCmdSaveDisasm);
    router.run(kCmdUpload);
    EXPECT_EQ(opened, (std::vector<std::string>{"disasm", "disasm with flags", "upload"}));
    services = {};
}

TEST(DisasmListingLines, TrailingWhiteSpaceBecomesOneNewline) {
    // Texts of no or one character come back as they are, so "x" gets no newline. Longer ones lose
    // their trailing blanks, tabs and line ends and then get a single newline, even where there
    // was none, as with "INC.W A0". Three blanks therefore shrink to just a newline.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"x", "x"},
        {"\n", "\n"},
        {"001000  A1 8E    NOP   \n", "001000  A1 8E    NOP\n"},
        {"001000 RTS\t \r\n", "001000 RTS\n"},
        {"   ", "\n"},
        {"INC.W A0", "INC.W A0\n"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(listingLine(text), expected) << '"' << text << '"';
}

TEST(DisasmListingLines, ColumnsCutAndPadAndLongCodeContinues) {
    struct Case {
        const char* code;
        const char* label;
        const char* instruction;
        const char* expected;
    };
    // A line is the address, three blanks, 14 characters of code, one blank, ten characters of
    // label and then the instruction. The label column has no separator of its own, so a cut label
    // touches the instruction. The 32 code characters of the long case split into 14, 14 and 4,
    // and the nine blanks put the later parts under the first.
    const Case cases[] = {
        {"A18E", "loop", "INC.W A0", "001000   A18E           loop      INC.W A0\n"},
        // No label: ten blanks.
        {"DE", "", "NOP", "001000   DE                       NOP\n"},
        // A label longer than its column is cut.
        {"DE", "a_very_long_label", "NOP", "001000   DE             a_very_lonNOP\n"},
        // Exactly one column of code: no continuation.
        {"0102030405060A", "", "X", "001000   0102030405060A           X\n"},
        // The rest of the code on lines of nine blanks and 14 characters.
        {"0102030405060708090A0B0C0D0E0F10", "main", "MOV.L #1,R0",
         "001000   01020304050607 main      MOV.L #1,R0\n"
         "         08090A0B0C0D0E\n"
         "         0F10\n"},
        // Nothing after the code: the blanks go.
        {"DE", "", "", "001000   DE\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mixedListingLines("001000", c.code, c.label, c.instruction), c.expected) << c.code;
}

}  // namespace
}  // namespace qel::host::test
