// Names in assembler lines resolved through the symbol tables of a program
// built by the system's compiler, and the names the lines define.
#include "core/api/load.h"
#include "core/asm/assembler/line_assembler.h"
#include "core/symbols/symtab.h"
#include "line_helpers.h"
#include "pipeline_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>

namespace qel::asm_::line::test {
namespace {

using core::loaders::test::PipelineTest;
namespace lt = core::loaders::test;

constexpr std::int32_t kSectionsCrossType = 10;
constexpr std::int32_t kSymbolsOnly = 5;

// The core's symbol tables, with target memory kept here: these cases are
// about names, and the program end to end writes the real target.
class MemoryHere final : public AssemblerServices {
public:
    std::uint32_t topAddress() override { return core().topAddress(); }
    void selectScope(std::uint32_t address) override { core().selectScope(address); }
    std::optional<std::uint32_t> findSymbol(std::int32_t kind, const std::string& name) override {
        return core().findSymbol(kind, name);
    }
    std::optional<BitAddress> findBit(const std::string& name) override { return core().findBit(name); }
    bool storeSymbol(std::int32_t kind, const std::string& name, std::uint32_t value) override {
        return core().storeSymbol(kind, name, value);
    }
    bool storeBit(const std::string& name, BitAddress bit) override { return core().storeBit(name, bit); }
    int writeMemory(std::uint32_t address, std::span<const std::uint8_t> bytes) override {
        // Bytes go in one by one, so a test can ask whether a single address was written. The
        // address is a copy, and counting it up does not reach the caller.
        for (std::uint8_t byte : bytes) memory[address++] = byte;
        return 1;
    }
    int reportChange(std::uint32_t address) override {
        reports.push_back(address);
        return 1;
    }

    std::map<std::uint32_t, std::uint8_t> memory;
    std::vector<std::uint32_t> reports;

private:
    static AssemblerServices& core() { return coreAssemblerServices(); }
};

// Two files with a function each.
std::string build() {
    // Static, so that the folder lasts beyond this call: the returned path points into it.
    static const lt::TempFolder folder;
    const std::string a = folder.path("first.c");
    const std::string b = folder.path("second.c");
    // Both files have a static named shared, while main, other and counter are global and can be
    // looked up without regard to the file.
    lt::writeText(a,
                  "int counter;\n"
                  "static int shared = 1;\n"
                  "static int helper(int v) { return v + shared; }\n"
                  "int main(void) { return helper(counter); }\n");
    lt::writeText(b,
                  "static int shared = 2;\n"
                  "int other(void) { return shared; }\n");
    const std::string elf = folder.path("names.elf");
    // -nostdlib spares the need for a 32-bit C library, and -emain names the entry point that its
    // startup code would have supplied. -Ttext puts the code at 10000H, within 24-bit addresses.
    // If the command fails, the empty path returned tells the fixture.
    if (!lt::run("gcc -m32 -O0 -gdwarf-2 -gstrict-dwarf -nostdlib -static -Wl,-Ttext=0x10000 "
                 "-Wl,--build-id=none -Wl,-emain '" + a + "' '" + b + "' -o '" + elf + "' 2>/dev/null"))
        return {};
    return elf;
}

const std::string& program() {
    // Built once for all tests of the process. A failed build is kept as well, so the compiler is
    // not tried again.
    static const std::string built = build();
    return built;
}

// Lines assembled against the core's symbol tables, memory kept here.
class AssemblerNames : public PipelineTest {
protected:
    void SetUp() override {
        // The base goes first because target_ belongs to it. Without bitSymbols the symbol tables
        // refuse a .BTEQU, as the last test shows.
        PipelineTest::SetUp();
        target_->bitSymbols = true;
        lineAssembler().setServices(services_);
    }
    void TearDown() override {
        // lineAssembler() outlives the fixture but services_ does not, so the core's services go
        // back in before this object is destroyed.
        lineAssembler().setServices(coreAssemblerServices());
        PipelineTest::TearDown();
    }

    static std::uint32_t valueOf(const char* name) {
        std::uint32_t value = 0;
        // EXPECT, since ASSERT cannot be used in a function that returns a value: an unknown name
        // is recorded as a failure, and the test goes on with 0.
        EXPECT_EQ(LOAD_SymToVal(0, name, &value), 1) << name;
        return value;
    }
    // ASM_MakeAsm at `address`: the error number, 0 on success.
    std::uint32_t make(const std::string& line, std::uint32_t address = 0x20000) {
        // Clearing first makes sure that a number read afterwards comes from this line. The
        // address is a copy, so the step past the line is lost and each call states its own place.
        core::errorState().clear();
        return ASM_MakeAsm(&address, line.c_str()) == 1 ? 0 : core::errorState().error();
    }
    static std::string hex(std::uint32_t value) {
        char text[16];
        std::snprintf(text, sizeof text, "%06X", value);
        return text;
    }

    MemoryHere services_;
};

// The symbol tables of the program built above, loaded for symbols only.
class SymbolNames : public AssemblerNames {
protected:
    void SetUp() override {
        AssemblerNames::SetUp();
        // FAIL returns from here, so the load is never tried with an empty path. A machine without
        // a 32-bit compiler shows as a failure, not as a skipped test.
        if (program().empty()) FAIL() << "gcc -m32 is not usable here";
        ASSERT_EQ(LOAD_File(program().c_str(), "", kSymbolsOnly, 3, kSectionsCrossType, nullptr, 0, "", "Qelvar"),
                  1)
            << core::errorState().error();
    }
};

// Objects with file statics of one name, as a reader that keeps each unit's
// local names with the unit stores them.
TEST_F(AssemblerNames, FileStaticsResolveByTheLinesAddress) {
    // A local label belongs to the object added last, so the order of these calls ties 3000H to
    // first.c and 3004H to second.c.
    core::SYMTAB_AddObject("first.c", 0x10000, 0x10FFF);
    core::SYMTAB_AddLocalLabel("shared", 0x3000);
    core::SYMTAB_AddObject("second.c", 0x11000, 0x11FFF);
    core::SYMTAB_AddLocalLabel("shared", 0x3004);
    core::SYMTAB_AddGlobalLabel("everywhere", 0x3008);
    ASSERT_EQ(core::SYMTAB_SortAll(), 1);
    EXPECT_EQ(decoded("MOV.W shared,R0", 0x10100), "MOV.W 3000H,R0");
    EXPECT_EQ(decoded("MOV.W shared,R0", 0x11100), "MOV.W 3004H,R0");
    EXPECT_EQ(decoded("MOV.W everywhere,R0", 0x11100), "MOV.W 3008H,R0");
    // 26035 stands for a name already taken: 10200H lies in first.c, where shared exists.
    EXPECT_EQ(make("shared: NOP", 0x10200), 26035u);
    EXPECT_EQ(make("shared2: NOP", 0x10200), 0u);
}

TEST_F(SymbolNames, CallsAndBranchesReachTheProgramsFunctions) {
    const std::uint32_t main = valueOf("main");
    const std::uint32_t other = valueOf("other");
    // Without a size the call comes out as the absolute JSR.A. A written W is kept, which works
    // because both functions lie close together in one text section.
    EXPECT_EQ(decoded("JSR other", main), "JSR.A " + hex(other) + "H");
    EXPECT_EQ(decoded("JMP.W main", other), "JMP.W " + hex(main) + "H");
    EXPECT_EQ(decoded("JSR.W other+2", main), "JSR.W " + hex(other + 2) + "H");
    EXPECT_EQ(decoded("JMP no_such_function", main), "E26044");
}

TEST_F(SymbolNames, DataAddressesTakePartInExpressions) {
    const std::uint32_t counter = valueOf("counter");
    char expected[64];
    // The linker decides where counter lies, so the expected text is chosen at run time: four
    // digits up to FFFFH, six above. A counter at FFFEH would give 010000H.
    std::snprintf(expected, sizeof expected, counter + 2 > 0xFFFF ? "MOV.W %06XH,R0" : "MOV.W %04XH,R0",
                  counter + 2);
    EXPECT_EQ(decoded("MOV.W counter+2,R0", 0x10000), expected);
    // The shift works on the whole address and the operand keeps the low 16 bits: 34568H gives
    // 1A2B4H, of which A2B4H is left.
    std::snprintf(expected, sizeof expected, "MOV.W #%04XH,R0", (counter >> 1) & 0xFFFF);
    EXPECT_EQ(decoded("MOV.W #counter>>1,R0", 0x10000), expected);
}

TEST_F(SymbolNames, LabelsOfEarlierLinesAndOfTheLineItself) {
    EXPECT_EQ(make("LOOP: NOP", 0x20000), 0u);
    EXPECT_EQ(valueOf("LOOP"), 0x20000u);
    EXPECT_EQ(decoded("JMP.B LOOP", 0x20001), "JMP.B 020000H");
    // A line may use its own label before anything is stored, and the label stands for the address
    // of that line.
    EXPECT_EQ(decoded("SELF: JMP.B SELF", 0x20002), "JMP.B 020002H");
    // Translating defines nothing; making does.
    std::uint32_t value = 0;
    EXPECT_EQ(LOAD_SymToVal(0, "SELF", &value), 0);
    EXPECT_EQ(make("SELF: JMP.B SELF", 0x20002), 0u);
    EXPECT_EQ(valueOf("SELF"), 0x20002u);
    EXPECT_EQ(make("LOOP: NOP", 0x20010), 26035u);
    EXPECT_EQ(make("loop: NOP", 0x20010), 0u) << "names are case-sensitive";
}

TEST_F(SymbolNames, ALabelAloneMovesNothingAndReportsItsAddress) {
    // Calls ASM_MakeAsm directly, because make would hide how far each line moves the address.
    std::uint32_t address = 0x20100;
    ASSERT_EQ(ASM_MakeAsm(&address, "ALONE:"), 1);
    EXPECT_EQ(address, 0x20100u);
    EXPECT_EQ(valueOf("ALONE"), 0x20100u);
    EXPECT_TRUE(services_.memory.empty());
    ASSERT_FALSE(services_.reports.empty());
    EXPECT_EQ(services_.reports.back(), 0x20100u);
    ASSERT_EQ(ASM_MakeAsm(&address, "; a comment"), 1);
    EXPECT_EQ(address, 0x20100u);
    ASSERT_EQ(ASM_MakeAsm(&address, "  .BLKW 10"), 1);
    // Ten words of two bytes each give the 20.
    EXPECT_EQ(address, 0x20100u + 20) << "reserved, not written";
    EXPECT_TRUE(services_.memory.empty());
}

TEST_F(SymbolNames, AFailedLineDefinesNothing) {
    // The operand is refused after the label has been read, yet the label must not remain. The
    // same name passing in a correct line below confirms it.
    EXPECT_EQ(make("BAD: MOV.B #1,R0", 0x20000), 26024u);
    std::uint32_t value = 0;
    EXPECT_EQ(LOAD_SymToVal(0, "BAD", &value), 0);
    EXPECT_EQ(make("BAD: MOV.B #1,R0L", 0x20000), 0u);
    EXPECT_TRUE(services_.memory.count(0x20000));
}

TEST_F(SymbolNames, EquatesDefineSymbolsOnce) {
    EXPECT_EQ(make("TEN .EQU 10"), 0u);
    // TEN is 10, or 0AH, and one more gives 0BH.
    EXPECT_EQ(decoded("MOV.B #TEN+1,R0L"), "MOV.B #0BH,R0L");
    EXPECT_EQ(make("TEN .EQU 20"), 26035u);
    EXPECT_EQ(make("main .EQU 5"), 26035u) << "a label of the program";
    // 26013 answers text left over after a complete expression, 26044 a name that nothing defines.
    EXPECT_EQ(make("NEXT .EQU TEN 1"), 26013u);
    EXPECT_EQ(make("LATER .EQU UNKNOWN"), 26044u);
    EXPECT_TRUE(services_.memory.empty());
}

TEST_F(SymbolNames, BitEquatesAndBitSymbols) {
    std::uint32_t bit = 0;
    std::uint32_t address = 0;
    EXPECT_EQ(make("B1 .BTEQU 3,100H"), 0u);
    ASSERT_EQ(LOAD_BitToVal("B1", &bit, &address), 1);
    EXPECT_EQ(bit, 3u);
    EXPECT_EQ(address, 0x100u);
    EXPECT_EQ(make("B2 .BTEQU B1"), 0u);
    ASSERT_EQ(LOAD_BitToVal("B2", &bit, &address), 1);
    EXPECT_EQ(bit, 3u);
    EXPECT_EQ(address, 0x100u);
    // A bit number above 7 moves on to later bytes: 10 is one whole byte and 2 bits, so it becomes
    // bit 2 of 101H.
    EXPECT_EQ(make("B3 .BTEQU 10,100H"), 0u);
    ASSERT_EQ(LOAD_BitToVal("B3", &bit, &address), 1);
    EXPECT_EQ(bit, 2u);
    EXPECT_EQ(address, 0x101u);

    EXPECT_EQ(decoded("BSET B1"), "BSET 3,0100H");
    EXPECT_EQ(decoded("BTST B3"), "BTST 2,0101H");
    EXPECT_EQ(decoded("BCLR B1:27"), "BCLR 3,0100H");
    EXPECT_EQ(decoded(".BYTE B1"), "E26044") << "bit symbols are no values";

    EXPECT_EQ(make("B1 .BTEQU 1,2"), 26035u);
    // A clash with a label gives another number than a clash with a bit symbol in the line above.
    EXPECT_EQ(make("main .BTEQU 1,2"), 26037u);
    // A bit symbol already carries its address, so a second operand is refused.
    EXPECT_EQ(make("B4 .BTEQU B1,1"), 26008u);
    EXPECT_EQ(make("B4 .BTEQU 1 2"), 26049u);
    EXPECT_EQ(make("B4 .BTEQU 1,2 3"), 26013u);
}

TEST_F(SymbolNames, RefusedStoresKeepTheSymbolTablesError) {
    // With bit symbols off, the store itself fails, and its number must come through unchanged
    // instead of being replaced by one of the assembler's own.
    target_->bitSymbols = false;
    const std::uint32_t refused = make("B9 .BTEQU 1,2");
    EXPECT_EQ(refused, 1574u);
    EXPECT_EQ(make("GEU: NOP"), 1571u) << "a reserved word of the symbol tables";
    // Holds only if the name is stored before the bytes are written: the NOP after the refused
    // label must leave no trace.
    EXPECT_TRUE(services_.memory.empty()) << "a refused name writes nothing";
}

}  // namespace
}  // namespace qel::asm_::line::test
