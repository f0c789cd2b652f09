// The ASM_ exports over a target memory that the test controls.
#include "core/api/asm.h"
#include "core/asm/disassembler.h"
#include "core/asm/listing_line.h"
#include "core/target/error_state.h"
#include "golden_vector.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qel::asm_ {
namespace {

// Raised by FakeTarget and expected back unchanged. It must differ from kErrorUndecodable, or the
// tests could not tell a failed read from bytes that do not decode.
constexpr std::uint32_t kReadError = 6601;

// Zero-filled target memory mapped from 0 to `mapEnd`; reads from
// `unreadableFrom` on fail as the target layer's read does.
class FakeTarget final : public DisassemblyServices {
public:
    // Stores bytes at rising addresses without looking at mapEnd or unreadableFrom, so a test can
    // place bytes beyond either limit and check that they are not used.
    void put(std::uint32_t address, const std::string& hex) {
        for (std::uint8_t byte : hexBytes(hex)) memory[address++] = byte;
    }
    int readByte(std::uint32_t address, std::uint8_t& byte) override {
        // Tested before the look-up, so bytes stored beyond the limit stay hidden. On failure
        // `byte` is left as it was, and the caller gets both the 0 and the raised error.
        if (address >= unreadableFrom) {
            core::errorState().raise(kReadError);
            return 0;
        }
        const auto it = memory.find(address);
        byte = it == memory.end() ? 0 : it->second;
        return 1;
    }
    // `mapEnd` is itself still mapped. readByte does not consult it and would return a value for
    // an unmapped address, so the code under test has to ask here first.
    bool isMapped(std::uint32_t address) override { return address <= mapEnd; }
    bool refusesHighListingAddresses() override { return refusesHigh; }
    std::optional<std::string> labelAt(std::uint32_t address) override {
        const auto it = labels.find(address);
        if (it == labels.end()) return std::nullopt;
        return it->second;
    }

    std::map<std::uint32_t, std::uint8_t> memory;
    std::map<std::uint32_t, std::string> labels;
    std::uint32_t mapEnd = kTopAddress;
    // One past the top, so by default no address up to kTopAddress fails.
    std::uint32_t unreadableFrom = kTopAddress + 1;
    bool refusesHigh = false;
};

class DisassemblyExports : public ::testing::Test {
protected:
    // The disassembler and the error state are shared by all tests in the program; an error left
    // by an earlier test would otherwise be taken for one of this test's own.
    void SetUp() override {
        disassembler().setServices(target);
        core::errorState().clear();
    }
    // `target` is destroyed with the fixture, so the core's services go back in before that. The
    // CoreServices test below, which has no fixture, counts on finding them.
    void TearDown() override { disassembler().setServices(coreDisassemblyServices()); }

    // Takes the address by value, so the export advances only the local copy and a test can ask
    // for the same line twice. EXPECT is used because ASSERT cannot return from a function with a
    // result.
    std::string lineAt(std::uint32_t address) {
        char* line = nullptr;
        EXPECT_EQ(ASM_MakeUnLasm(&address, &line), 1);
        return line ? line : "";
    }

    FakeTarget target;
};

TEST_F(DisassemblyExports, MakeUnAsmGivesTheThreeTextsAndAdvances) {
    target.put(0x1000, "05 11 22");
    std::uint32_t address = 0x1000;
    char* addressText = nullptr;
    char* code = nullptr;
    char* instruction = nullptr;
    ASSERT_EQ(ASM_MakeUnAsm(&address, &addressText, &code, &instruction), 1);
    EXPECT_STREQ(addressText, "001000");
    EXPECT_STREQ(code, "051122");
    EXPECT_STREQ(instruction, "MOV.W       #2211H,R0");
    EXPECT_EQ(address, 0x1003u);
}

TEST_F(DisassemblyExports, FailedReadKeepsItsResultAndError) {
    target.put(0x1000, "05");
    // The opcode at 0x1000 can be read but its first operand byte cannot, so the failure comes in
    // the middle of an instruction. Neither the address nor the text pointer may change then.
    target.unreadableFrom = 0x1001;
    std::uint32_t address = 0x1000;
    char* instruction = nullptr;
    EXPECT_EQ(ASM_MakeUnAsm(&address, nullptr, nullptr, &instruction), 0);
    EXPECT_EQ(core::errorState().error(), kReadError);
    EXPECT_EQ(instruction, nullptr);
    EXPECT_EQ(address, 0x1000u);
}

TEST_F(DisassemblyExports, ReadingStopsWhereTheMapEnds) {
    // The instruction needs three bytes but only two are mapped: it is not
    // decoded from invented bytes.
    target.put(0x1000, "05 11 22");
    // 0x1000 and 0x1001 are mapped; the 22 at 0x1002 is in memory but outside the map. No read
    // fails here, so the error is kErrorUndecodable and not kReadError.
    target.mapEnd = 0x1001;
    std::uint32_t address = 0x1000;
    char* instruction = nullptr;
    EXPECT_EQ(ASM_MakeUnAsm(&address, nullptr, nullptr, &instruction), 0);
    EXPECT_EQ(core::errorState().error(), kErrorUndecodable);
    EXPECT_EQ(instruction, nullptr);
    EXPECT_EQ(address, 0x1000u);
}

TEST_F(DisassemblyExports, InstructionRunningPastTheTopIsUnknownAndAdvancesOne) {
    target.put(0xFFFFFF, "05");
    std::uint32_t address = 0xFFFFFF;
    char* code = nullptr;
    char* instruction = nullptr;
    // Unlike the end of the map, the top of the address space counts as success: one byte is shown
    // as unknown, and the address steps to 0x1000000 without wrapping to 0.
    ASSERT_EQ(ASM_MakeUnAsm(&address, nullptr, &code, &instruction), 1);
    EXPECT_STREQ(instruction, "???");
    EXPECT_STREQ(code, "05");
    EXPECT_EQ(address, 0x1000000u);
}

TEST_F(DisassemblyExports, TranslateUnAsmDecodesGivenBytesOnly) {
    const auto bytes = hexBytes("F4 94 11 22 33 99");
    std::uint32_t address = 0x1000;
    char* code = nullptr;
    char* instruction = nullptr;
    // Six bytes are offered and five used, so the 99 stays out of the code text. The branch counts
    // from the end of the two opcode bytes: 0x1000 + 2 + 0x33 = 0x1035.
    ASSERT_EQ(ASM_TranslateUnAsm(&address, bytes.data(), 6, nullptr, &code, &instruction), 1);
    EXPECT_STREQ(code, "F494112233");
    EXPECT_STREQ(instruction, "ADJNZ.B     #4H,2211H[SB],001035H");
    EXPECT_EQ(address, 0x1005u);

    // Cut off: undecodable, the texts of the last success stay.
    address = 0x2000;
    char* again = nullptr;
    // Four bytes stop just before the branch displacement. A separate pointer takes the result, so
    // `instruction` still refers to the earlier text and can be checked below.
    EXPECT_EQ(ASM_TranslateUnAsm(&address, bytes.data(), 4, nullptr, nullptr, &again), 0);
    EXPECT_EQ(core::errorState().error(), kErrorUndecodable);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(address, 0x2000u);
    EXPECT_STREQ(instruction, "ADJNZ.B     #4H,2211H[SB],001035H");

    EXPECT_EQ(ASM_TranslateUnAsm(&address, nullptr, 4, nullptr, nullptr, &again), 0);
    EXPECT_EQ(ASM_TranslateUnAsm(nullptr, bytes.data(), 6, nullptr, nullptr, &again), 0);
}

TEST_F(DisassemblyExports, ListingLineWithoutLabel) {
    target.put(0x1000, "04 11");
    const std::string line = lineAt(0x1000);
    // The address takes 6 characters and 3 blanks, so the code starts at column 9; 4 digits and 26
    // blanks then lead to the instruction at 39. Those 30 characters are the 20 of the code column
    // and the 10 of the label column.
    EXPECT_EQ(line, std::string("001000") + std::string(3, ' ') + "0411" + std::string(26, ' ') +
                        "MOV.B       #11H,R0L\n");
    EXPECT_EQ(line.find("0411"), ListingColumns::code);
    EXPECT_EQ(line.find("MOV.B"), ListingColumns::instruction);
}

TEST_F(DisassemblyExports, ListingLabelColumnKeepsTenCharacters) {
    target.put(0x1000, "DE");
    target.labels[0x1000] = "main";
    EXPECT_EQ(lineAt(0x1000).substr(ListingColumns::label), "main      NOP         \n");
    target.labels[0x1000] = "a_long_label_name";
    // A label that fills its column leaves no blank before the instruction. NOP has no operands
    // but is still padded to 12 characters.
    EXPECT_EQ(lineAt(0x1000).substr(ListingColumns::label), "a_long_lab" "NOP         \n");
}

TEST_F(DisassemblyExports, TenByteObjectCodeFillsItsColumn) {
    target.put(0x1000, "09 B6 31 11 22 33 78 56 34 12");
    const std::string line = lineAt(0x1000);
    // Ten bytes give 20 digits, exactly the width of the column, so the label column follows with
    // nothing cut.
    EXPECT_EQ(line.substr(ListingColumns::code, 20), "09B63111223378563412");
    EXPECT_EQ(line.substr(ListingColumns::label, 10), std::string(10, ' '));
    EXPECT_EQ(line.substr(ListingColumns::instruction), "MOV.L       #12345678H,[00332211H[A0]]\n");
}

TEST_F(DisassemblyExports, LongestInstructionIsReadWholeAndItsCodeCutAtTheLabelColumn) {
    target.put(0x1000, "09 01 87 3E 11 22 33 44 55 66 77");
    std::uint32_t address = 0x1000;
    char* code = nullptr;
    char* instruction = nullptr;
    ASSERT_EQ(ASM_MakeUnAsm(&address, nullptr, &code, &instruction), 1);
    // The code text of this export is not bound to a column and keeps all 22 digits of the eleven
    // bytes.
    EXPECT_STREQ(code, "0901873E112233445566" "77");
    EXPECT_STREQ(instruction, "CLIP.W      #5544H,#7766H,[00332211H[A0]]");
    EXPECT_EQ(address, 0x100Bu);

    const std::string line = lineAt(0x1000);
    // Only 20 digits fit, so the last byte, 77, is missing from the line; the 21st character is
    // already the first blank of the label column.
    EXPECT_EQ(line.substr(ListingColumns::code, 21), "0901873E112233445566 ");
    EXPECT_EQ(line.substr(ListingColumns::instruction, 6), "CLIP.W");
}

TEST_F(DisassemblyExports, TargetCanRefuseListingLinesAboveSixtyFourK) {
    target.refusesHigh = true;
    // One NOP on each side of the limit: 0xFFFF must still give a line, 0x10000 must not.
    target.put(0xFFFF, "DE DE");
    std::uint32_t address = 0xFFFF;
    char* line = nullptr;
    EXPECT_EQ(ASM_MakeUnLasm(&address, &line), 1);
    ASSERT_NE(line, nullptr);

    address = 0x10000;
    char* refused = nullptr;
    EXPECT_EQ(ASM_Get_UnLasm(&address, &refused), 0);
    EXPECT_EQ(core::errorState().error(), kErrorUndecodable);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(address, 0x10000u);

    char* instruction = nullptr;
    // The refusal concerns listing lines only; the same address still decodes through the plain
    // export.
    EXPECT_EQ(ASM_MakeUnAsm(&address, nullptr, nullptr, &instruction), 1);
    EXPECT_STREQ(instruction, "NOP         ");
}

TEST_F(DisassemblyExports, TitleStandsOverTheColumns) {
    char* title = nullptr;
    ASM_GetUnAsmTitle(&title);
    ASSERT_NE(title, nullptr);
    const std::string text = title;
    EXPECT_EQ(text, "ADDRESS> OBJ-CODE            LABEL     PROGRAM");
    EXPECT_EQ(text.find("ADDRESS>"), ListingColumns::address);
    EXPECT_EQ(text.find("OBJ-CODE"), ListingColumns::code);
    EXPECT_EQ(text.find("LABEL"), ListingColumns::label);
    EXPECT_EQ(text.find("PROGRAM"), ListingColumns::instruction);
}

TEST_F(DisassemblyExports, TranslateUnLasmDoesNothing) { EXPECT_EQ(ASM_TranslateUnLasm(), 0); }

TEST(ListingLine, ColumnsAreCutNeverOverrun) {
    // The address, code and label are each longer than their columns of 9, 20 and 10, so each is
    // cut and the instruction still starts at column 39.
    const std::string line = listingLine("123456789AB", std::string(25, 'C'), "LLLLLLLLLLLLL", "NOP");
    EXPECT_EQ(line, "123456789" + std::string(20, 'C') + "LLLLLLLLLL" + "NOP\n");
}

TEST(CoreServices, UnlabelledTargetsLeaveNoError) {
    // Through the core's own look-up: an address without a label is no error.
    core::errorState().clear();
    // A branch is used because its target is an address operand, the kind for which a label is
    // looked up: 0x1001 + 0x11 = 0x1012.
    const auto bytes = hexBytes("8A 11");
    std::uint32_t address = 0x1000;
    char* instruction = nullptr;
    ASSERT_EQ(ASM_TranslateUnAsm(&address, bytes.data(), 2, nullptr, nullptr, &instruction), 1);
    EXPECT_STREQ(instruction, "JLTU        001012H");
    EXPECT_EQ(core::errorState().error(), 0u);
}

}  // namespace
}  // namespace qel::asm_
