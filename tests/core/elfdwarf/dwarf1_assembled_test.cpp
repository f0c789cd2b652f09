// A DWARF 1.1 module written by the system's assembler from .section .debug
// and .line directives, read from its file. References are differences from
// the section's first label, so the assembler leaves no relocation for them.
#include <fstream>

#include "dwarf1_load.h"
#include "elf_fixture.h"
#include "platform/system/temporary_files.h"

namespace qel::test::dwarf1 {
namespace {

// Each entry's length is its end label minus its start label and so counts the length field
// itself, while a sibling value is measured from .Ldebug because a reference is an offset into the
// section. The counter's location block is 5 bytes, one for the atom and four for the address. The
// line table's 28 is 8 bytes of length and base plus two entries of 10.
constexpr const char* kSource = R"(
    .section .debug,"",@progbits
.Ldebug:
.Lunit:
    .4byte .Lunit_end - .Lunit
    .2byte 0x11                      # compile_unit
    .2byte 0x12                      # AT_sibling, FORM_REF
    .4byte .Lunit_sibling - .Ldebug
    .2byte 0x38                      # AT_name, FORM_STRING
    .string "/src/asm.c"
    .2byte 0x111                     # AT_low_pc, FORM_ADDR
    .4byte 0x1000
    .2byte 0x121                     # AT_high_pc, FORM_ADDR
    .4byte 0x1100
    .2byte 0x106                     # AT_stmt_list, FORM_DATA4
    .4byte 0
.Lunit_end:
.Lcounter:
    .4byte .Lcounter_end - .Lcounter
    .2byte 0x07                      # global_variable
    .2byte 0x12
    .4byte .Lcounter_end - .Ldebug
    .2byte 0x38
    .string "counter"
    .2byte 0x55                      # AT_fund_type, FORM_DATA2
    .2byte 0x07                      # int
    .2byte 0x23                      # AT_location, FORM_BLOCK2
    .2byte .Lcounter_location_end - .Lcounter_location
.Lcounter_location:
    .byte 3                          # OP_ADDR
    .4byte 0x2000
.Lcounter_location_end:
.Lcounter_end:
    .4byte 4                         # ends the unit's children
.Lunit_sibling:

    .section .line,"",@progbits
    .4byte 28                        # a table of two entries
    .4byte 0x1000
    .4byte 7
    .2byte 0xffff
    .4byte 0x10
    .4byte 9
    .2byte 0
    .4byte 0x20
)";

class Dwarf1AssembledTest : public Dwarf1Test {};

TEST_F(Dwarf1AssembledTest, AssembledModuleLoadsFromItsFile) {
    const system::TemporaryFolder folder("dwarf1");
    ASSERT_TRUE(folder);
    const auto source = folder.path() / "module.s";
    const auto object = folder.path() / "module.o";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the assembler opens the file.
    std::ofstream(source) << kSource;
    // The quotes keep a folder path with spaces in one argument. A machine whose assembler rejects
    // --32 fails the test here instead of skipping it.
    if (!runCommand("as --32 -o '" + object.string() + "' '" + source.string() + "' 2>&1"))
        FAIL() << "no 32-bit assembler here";

    LoadOutcome out;
    // A load error is turned into its number and text, so that the assertion below can print why
    // the load failed.
    try {
        out.ok = recordedElfLoad(object.string(), kFileType, 1, services, database);
    } catch (const core::loaders::CLoadError& e) {
        out.error = e.number();
        out.text = e.text();
    }
    ASSERT_TRUE(out.ok) << out.error << ' ' << out.text;
    core::SRCLINE_Finish();
    ASSERT_EQ(database.files.size(), 1u);
    EXPECT_EQ(database.files[0].name, "\\src\\asm.c");
    // AT_high_pc is the first address past the unit, so 0x1100 gives 0x10ff as the last one
    // inside.
    EXPECT_EQ(database.files[0].last, 0x10ffu);
    const CVVariable* counter = RefDebugInfo::Name2Vari("counter");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->GetType(), 0x07u);
    ASSERT_EQ(counter->GetLocation()->size(), 1u);
    EXPECT_EQ(counter->GetLocation()->front()->GetOperand1(), 0x2000u);
    EXPECT_EQ(lineAt(0x1010), 7u);
    EXPECT_EQ(lineAt(0x1020), 9u);
}

}  // namespace
}  // namespace qel::test::dwarf1
