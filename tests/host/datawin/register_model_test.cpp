// The register window's model: values and their texts, writes and their
// refusals against qelvarsim, bit fields, the display modes and the bit-field
// area's layout.
#include "tests/host/datawin/target_register.h"
#include "tests/host/frame/frame_target_fixture.h"

#include "host/datawin/register/register_list_model.h"
#include "host/datawin/register/set_value_check.h"
#include "host/frame/app/core_functions.h"

#include "core/api/in1.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qel::host::test {
namespace {

using qel::test::framesSent;
using qel::test::resetFramesSent;

// A row gives the register's width in hexadecimal digits, the display radix, the value and the
// text expected. The width also sets the zero padding of the other radices: four digits make 255
// into "0255" in decimal, and into sixteen places in binary, four for each digit.
struct TextCase {
    std::uint32_t digits;
    std::uint32_t radix;
    std::uint32_t value;
    const char* text;
};

TEST(RegisterText, ValueTextByRadix) {
    const TextCase cases[] = {
        {4, 16, 255, "00FF"},
        {4, 10, 255, "0255"},
        {4, 2, 255, "0000000011111111"},
        {4, 7, 255, "00FF"},  // any other radix is hexadecimal
        {6, 16, 0xABCDEF, "ABCDEF"},
        {8, 10, 0xFFFFFFFF, "4294967295"},
        {8, 2, 0x80000001, "10000000000000000000000000000001"},
        {2, 16, 0x1234, "1234"},  // wider than the digits: all of it
    };
    for (const TextCase& c : cases) {
        // A fresh register for each row keeps a radix or value from leaking into the next one. The
        // number 0 and the name play no part in the text.
        CRegData reg(0, "R", c.digits);
        reg.SetRadix(c.radix);
        reg.SetValue(c.value);
        EXPECT_EQ(reg.GetValueText(), c.text) << c.digits << " digits, radix " << c.radix;
    }
}

TEST(RegisterText, FlagPictureAndFieldUpdates) {
    // A flag register starts out as no list row and in binary, before it has a single field.
    CFlagReg flags(18, "FLG", 4);
    EXPECT_EQ(flags.Listed(), 0u);
    EXPECT_EQ(flags.Radix(), 2u);
    flags.AddField(std::make_unique<CFlagData>(0, "P", 1));
    flags.AddField(std::make_unique<CFlagData>(1, "Q", 1));
    flags.AddField(std::make_unique<CFlagData>(2, "N", 3));
    flags.AddField(std::make_unique<CFlagData>(5, "R", 1));
    // A field of width 0 adds no character to the picture, which is why five fields give only four
    // characters below.
    flags.AddField(std::make_unique<CFlagData>(6, "Z", 0));
    // Bits 0, 2 and 4 are set. P reads 1 and shows its name, Q reads 0 and shows a dash, N takes
    // bits 2 to 4, which are 101, and shows 5, and R at bit 5 shows a dash.
    flags.SetValue(0b0010101);
    EXPECT_EQ(flags.GetValueText(), "P-5-");
    EXPECT_EQ(flags.Field(2).ValueText(), "5");
    // N went from 0 to 5 and turns red, while Q stayed 0 and stays black, so the colour belongs to
    // the field and not to the whole register.
    EXPECT_EQ(flags.Field(2).ValueColour(), kRegisterValueRed);
    EXPECT_EQ(flags.Field(1).ValueColour(), kRegisterValueBlack);
    // Setting the same value again counts as no change, which takes the red away from N.
    flags.SetValue(0b0010101);
    EXPECT_EQ(flags.Changed(), 0u);
    EXPECT_EQ(flags.Field(2).ValueColour(), kRegisterValueBlack);
    // A position past 31 counts modulo 32.
    CFlagReg far(18, "FLG", 4);
    // 33 modulo 32 is 1, and the value 2 has just bit 1 set, so the field must read 1.
    far.AddField(std::make_unique<CFlagData>(33, "F", 1));
    far.SetValue(2);
    EXPECT_EQ(far.Field(0).Value(), 1u);
}

class RegisterModelTest : public FrameTargetTest {
protected:
    RegisterAccess access() {
        RegisterAccess a;
        a.core = &coreFunctions();
        a.errors = recordingErrors();
        // Stands in for the value dialog. It notes each question and returns the prepared answer_,
        // where an empty optional means that the person cancelled.
        a.askValue = [this](const std::string& name, const std::string& text, std::uint32_t value) {
            asked_.push_back(name + " " + text + " " + std::to_string(value));
            return answer_;
        };
        return a;
    }
    std::unique_ptr<RegisterListModel> load(const std::string& text) {
        auto model = std::make_unique<RegisterListModel>(access());
        // The handler has to be in place before the definition is loaded, because loading already
        // reports a title that the tests look for.
        model->setTitleHandler([this](const std::string& title) { titles_.push_back(title); });
        std::istringstream in(text);
        // An ASSERT macro returns without a value and would not compile in a helper that returns
        // the model, so a failed load is only recorded here.
        EXPECT_EQ(model->LoadDefinition(in), 1);
        return model;
    }
    std::optional<std::uint32_t> answer_;
    std::vector<std::string> asked_;
    std::vector<std::string> titles_;
};

// A register line holds the number, the hexadecimal digits and a kind: 0 is listed in both banks,
// 1 in bank 0, 2 in bank 1, and 3 is a flag register whose fields follow in a section of its name.
// A field line holds the lowest bit, the width and a mark, which is 1 for the bit that selects the
// bank.
const char* const kFile =
    "[Register]\nR0 = 0, 4, 1\nR1 = 1, 4, 1\nR0 = 8, 4, 2\nPC = 19, 6, 0\nFLG = 18, 4, 3\n"
    "[FLG]\nC = 0, 1, 0\nB = 4, 1, 1\nIPL = 12, 3, 0\n";

TEST_P(RegisterModelTest, ReadingTakesOneRoundTripAndMarksChanges) {
    ASSERT_TRUE(connect({}));
    auto model = load("[Register]\nR0 = 0, 4, 1\nR1 = 1, 4, 1\nR0 = 8, 4, 2\nPC = 19, 6, 0\n");
    ASSERT_EQ(IN1_Put_reg(0, 0x1234), 1);
    ASSERT_EQ(IN1_Put_reg(8, 0x0042), 1);
    ASSERT_EQ(IN1_Put_reg(1, 0), 1);
    // The count restarts after the registers are seeded, so that just the frames of the read are
    // measured.
    resetFramesSent();
    ASSERT_EQ(model->ReadRegisters(), 1);
    // One block for the whole table, or none when the core has it already.
    EXPECT_LE(framesSent(), 1u);
    const auto& regs = model->Registers();
    EXPECT_EQ(regs[0]->Value(), 0x1234u);
    EXPECT_EQ(regs[2]->Value(), 0x42u);
    // The first read compares with the initial 0: 0x1234 counts as changed, and R1, which was set
    // to 0, does not.
    EXPECT_EQ(regs[0]->Changed(), 1u);
    EXPECT_EQ(regs[1]->Changed(), 0u);
    ASSERT_EQ(IN1_Put_reg(0, 0x1235), 1);
    ASSERT_EQ(model->ReadRegisters(), 1);
    EXPECT_EQ(regs[0]->Changed(), 1u);
    // Each read compares with the one before it. Register 8 was marked by the first read and loses
    // the mark here, since it still holds 0x42.
    EXPECT_EQ(regs[2]->Changed(), 0u);
    EXPECT_EQ(model->ValueColour(*regs[0]), kRegisterValueRed);
    EXPECT_EQ(model->ValueColour(*regs[2]), kRegisterValueBlack);
    expectRefusal("");
}

TEST_P(RegisterModelTest, ANumberOutsideTheTableGetsTheCoresError) {
    ASSERT_TRUE(connect({}));
    // BAD comes last on purpose, so that the four valid registers before it can show that a
    // failing read keeps what it already got.
    auto model = load("[Register]\nR0 = 0, 4, 1\nR1 = 1, 4, 1\nR0 = 8, 4, 2\nPC = 19, 6, 0\nBAD = 99, 4, 0\n");
    EXPECT_EQ(model->ReadRegisters(), 0);
    expectRefusal("current ");
    // The registers before it were read.
    EXPECT_EQ(model->Registers()[3]->Value(), targetRegister(19));
}

TEST_P(RegisterModelTest, WritesAndTheirRefusals) {
    ASSERT_TRUE(connect({}));
    auto model = load(kFile);
    CRegData& r0 = *model->Registers()[0];
    ASSERT_EQ(IN1_Put_reg(0, 0x1111), 1);
    // The write below is compared with the value the model last read, so the model has to hold
    // 0x1111 first.
    model->ReadRegisters();
    refusals_.clear();

    resetFramesSent();
    // Writing the value already held succeeds without any traffic to the target.
    EXPECT_EQ(r0.WriteValue(0x1111), 1);
    EXPECT_EQ(framesSent(), 0u);

    // Four digits hold at most 0xFFFF, so 0x10000 is one too many. The write returns 0 and the
    // target keeps 0x1111.
    EXPECT_EQ(r0.WriteValue(0x10000), 0);
    expectRefusal("error 800");
    refusals_.clear();
    EXPECT_EQ(targetRegister(0), 0x1111u);

    EXPECT_EQ(r0.WriteValue(0xFFFF), 1);
    EXPECT_EQ(targetRegister(0), 0xFFFFu);
    // The model keeps the read value until the next read.
    EXPECT_EQ(r0.Value(), 0x1111u);
    expectRefusal("");
}

TEST_P(RegisterModelTest, BitFieldClicksWriteTheFlagRegister) {
    ASSERT_TRUE(connect({}));
    auto model = load(kFile);
    ASSERT_EQ(IN1_Put_reg(18, 0), 1);
    model->ReadRegisters();
    refusals_.clear();
    // Fields are numbered in the order of the definition: 0 is C, 1 is B and 2 is IPL.
    CFlagReg& flg = *model->FlagRegisters().at(0);

    // One bit toggles.
    EXPECT_EQ(flg.Field(0).Click(), 1);
    EXPECT_EQ(targetRegister(18) & 1u, 1u);
    // A click writes to the target and the model follows only when it reads, so a read has to come
    // between the click and the check of the field.
    model->ReadRegisters();
    EXPECT_EQ(flg.Field(0).Value(), 1u);
    EXPECT_EQ(flg.Field(0).Click(), 1);
    EXPECT_EQ(targetRegister(18) & 1u, 0u);
    model->ReadRegisters();

    // Three bits ask in decimal; 8 does not fit, 5 does, cancel writes nothing.
    answer_ = 8;
    // Three bits hold 0 to 7, so the answer 8 is refused after the question was asked.
    EXPECT_EQ(flg.Field(2).Click(), 0);
    expectRefusal("error 800");
    refusals_.clear();
    answer_ = 5;
    EXPECT_EQ(flg.Field(2).Click(), 1);
    EXPECT_EQ((targetRegister(18) >> 12) & 7u, 5u);
    // Both questions offer 0, because the refused 8 left the field as it was.
    EXPECT_EQ(asked_, (std::vector<std::string>{"IPL 0 0", "IPL 0 0"}));
    answer_.reset();
    resetFramesSent();
    // Cancelling returns 1 like a successful click. Only the missing frames tell it from a write.
    EXPECT_EQ(flg.Field(2).Click(), 1);
    EXPECT_EQ(framesSent(), 0u);
    expectRefusal("");
}

TEST_P(RegisterModelTest, TheBankBitSwitchesTheShownBank) {
    ASSERT_TRUE(connect({}));
    auto model = load(kFile);
    EXPECT_EQ(model->Mode(), 0);
    EXPECT_EQ(titles_, std::vector<std::string>{"0 Bank - Register Window"});
    // 0x10 sets bit 4, which is the field B marked as the bank bit. The read that follows is
    // enough to switch the list, with no command given.
    ASSERT_EQ(IN1_Put_reg(18, 0x10), 1);
    model->ReadRegisters();
    EXPECT_EQ(model->Mode(), 1);
    EXPECT_EQ(titles_.back(), " 1 Bank - Register Window");
    std::string rows;
    for (const CRegData* row : model->Rows()) rows += row->Name() + " ";
    // R0 is now register 8. R1 is gone because it belongs to bank 0, and PC stays because it
    // belongs to both.
    EXPECT_EQ(rows, "R0 PC ");
    EXPECT_EQ(model->Background(*model->Rows()[0]), kBank1Background);
    EXPECT_EQ(model->Background(*model->Rows()[1]), kRowBackground);
}

TEST_P(RegisterModelTest, SetValueRadixChanges) {
    ASSERT_TRUE(connect({}));
    const CoreFunctions& core = coreFunctions();
    core.EXP_Init();
    struct Case {
        const char* text;
        std::uint32_t from, to;
        const char* result;  // nullptr: error 804, the text stays
    };
    // The text is read in the old radix first and in the new one if that fails. "FF" is no decimal
    // number but a valid hexadecimal one and so stays, while "1G" fails both ways. Results carry
    // no zero padding, unlike the register texts.
    const Case cases[] = {
        {"100", 10, 16, "64"},
        {"FF", 16, 10, "255"},
        {"FF", 10, 16, "FF"},  // not decimal: read in the new radix
        {"5", 10, 2, "101"},
        {"0", 16, 2, "0"},
        {"4294967295", 10, 16, "FFFFFFFF"},
        {"1G", 10, 16, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> converted = setValueConvert(core, c.text, c.from, c.to);
        // A null result must be sorted out first, since a std::string may not be built from a null
        // pointer.
        if (c.result)
            EXPECT_EQ(converted, std::optional<std::string>(c.result)) << c.text;
        else
            EXPECT_FALSE(converted) << c.text;
    }
}

// The TEST_P cases run only through this line, once for each link listed, here TCP alone.
INSTANTIATE_TEST_SUITE_P(Links, RegisterModelTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

// The display modes without a target.
std::string rowNames(const RegisterListModel& model) {
    std::string rows;
    for (const CRegData* row : model.Rows()) rows += row->Name() + " ";
    return rows;
}

// The access is empty, so these models have no core to read from or write to. The title handler
// keeps a reference to `titles`, which therefore has to outlive the model.
std::unique_ptr<RegisterListModel> offline(const std::string& text, std::vector<std::string>& titles) {
    auto model = std::make_unique<RegisterListModel>(RegisterAccess{});
    model->setTitleHandler([&titles](const std::string& title) { titles.push_back(title); });
    std::istringstream in(text);
    EXPECT_EQ(model->LoadDefinition(in), 1);
    return model;
}

TEST(RegisterModes, BankAndDprCommands) {
    struct Case {
        const char* what;
        const char* lines;
        void (RegisterListModel::*command)();
        int mode;
        const char* rows;
        const char* title;  // "" for none
    };
    // The three definitions start the model in different modes: a plain bank table in 0, one with
    // R15 in 2 and one with DPR3 in 4.
    const char* const banks = "[Register]\nA = 0, 4, 1\nB = 8, 4, 2\nP = 19, 6, 0\n";
    const char* const r15 = "[Register]\nR15 = 15, 4, 0\nA = 0, 4, 1\nB = 8, 4, 2\n";
    const char* const dpr = "[Register]\nDPR3 = 3, 4, 0\nA = 0, 4, 1\nB = 8, 4, 2\n";
    const Case cases[] = {
        {"bank 1 from 0", banks, &RegisterListModel::Bank1, 1, "B P ", " 1 Bank - Register Window"},
        {"bank 0 from 0", banks, &RegisterListModel::Bank0, 0, "A P ", " 0 Bank - Register Window"},
        {"bank 1 in mode 2", r15, &RegisterListModel::Bank1, 3, "R15 B ", ""},
        {"bank 0 in mode 2", r15, &RegisterListModel::Bank0, 2, "R15 A ", ""},
        {"bank 1 in mode 4", dpr, &RegisterListModel::Bank1, 1, "DPR3 B ", " 1 Bank - Register Window"},
        {"hide DPR in mode 4", dpr, &RegisterListModel::HideDpr, 5, "DPR3 B ", ""},
        {"hide DPR in mode 0", banks, &RegisterListModel::HideDpr, 4, "A B P ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> titles;
        auto model = offline(c.lines, titles);
        // Drops the titles reported while loading, so that only the command's own title is
        // compared.
        titles.clear();
        (model.get()->*c.command)();
        EXPECT_EQ(model->Mode(), c.mode);
        EXPECT_EQ(rowNames(*model), c.rows);
        EXPECT_EQ(titles, *c.title ? std::vector<std::string>{c.title} : std::vector<std::string>{});
    }
}

TEST(RegisterModes, FlagRegistersAreRowsOnlyWhileFieldsAreHidden) {
    std::vector<std::string> titles;
    auto model = offline("[Register]\nP = 19, 6, 0\nFLG = 18, 4, 3\n[FLG]\nC = 0, 1, 0\n", titles);
    EXPECT_EQ(rowNames(*model), "P ");
    model->ToggleFlags();
    EXPECT_TRUE(model->Checked(register_command::kHideFlags));
    EXPECT_EQ(rowNames(*model), "P FLG ");
    // Nothing has been read, so C is 0 and the picture is a single dash.
    EXPECT_EQ(model->Rows()[1]->GetValueText(), "-");
    model->ToggleFlags();
    EXPECT_EQ(rowNames(*model), "P ");
}

TEST(RegisterModes, RadixStepAndTheRadixColumn) {
    std::vector<std::string> titles;
    auto model = offline("[Register]\nP = 19, 6, 0\nQ = 20, 6, 0\n", titles);
    // Makes the rows unequal, so that the step has to bring them all to one common radix.
    model->SetRowRadix(0, 2);
    model->SetRowRadix(5, 10);  // no such row
    model->RadixStep();
    for (const CRegData* row : model->Rows()) EXPECT_EQ(row->Radix(), 16u);
    model->RadixStep();
    for (const CRegData* row : model->Rows()) EXPECT_EQ(RegisterListModel::RadixText(*row), "Dec");

    // The argument is the column's present width and the result its new one. The first call hides
    // the column with no width to remember, so showing it again takes the fallback; 57 is
    // remembered and comes back.
    EXPECT_EQ(model->ToggleRadix(0), 0);
    EXPECT_EQ(model->ToggleRadix(0), kRadixColumnFallbackWidth);
    EXPECT_EQ(model->ToggleRadix(57), 0);
    EXPECT_EQ(model->ToggleRadix(0), 57);
}

TEST(RegisterLayoutTest, FieldsFlowInRowsAtTheBottom) {
    std::vector<std::string> titles;
    // IPL stands between C and D although its bit is higher, which shows that the fields flow in
    // the order of the definition.
    auto model = offline("[Register]\nFLG = 18, 4, 3\n[FLG]\nC = 0, 1, 0\nIPL = 12, 3, 0\nD = 1, 1, 0\n", titles);
    // Character 7 x 13: C and D are 10 wide, IPL 30, all 16 high.
    const RegisterLayout wide = model->Layout(200, 300, 7, 13);
    ASSERT_EQ(wide.fields.size(), 3u);
    // One row is two strips of 16, so the area is 32 high and starts at 300 - 32 = 268, with the
    // second strip at 284.
    EXPECT_EQ(wide.areaHeight, 32);
    EXPECT_EQ(wide.list, (RegisterRect{0, 0, 200, 268}));
    EXPECT_EQ(wide.fields[1].first, (RegisterRect{10, 268, 30, 16}));
    EXPECT_EQ(wide.fields[1].second, (RegisterRect{10, 284, 30, 16}));
    ASSERT_EQ(wide.fillers.size(), 1u);
    // The fields take 10 + 30 + 10 = 50 of the 200, and the filler covers the other 150.
    EXPECT_EQ(wide.fillers[0].first, (RegisterRect{50, 268, 150, 16}));

    // Narrower than one field: a first row of a filler only, then a row each.
    const RegisterLayout narrow = model->Layout(5, 300, 7, 13);
    EXPECT_EQ(narrow.areaHeight, 4 * 32);
    ASSERT_EQ(narrow.fillers.size(), 4u);
    EXPECT_EQ(narrow.fillers[0].first, (RegisterRect{0, 300 - 128, 5, 16}));
    // Four rows of 32 start at 300 - 128 = 172. The filler row comes first, so C begins at 204,
    // and it keeps its width of 10 although the window is only 5 wide.
    EXPECT_EQ(narrow.fields[0].first, (RegisterRect{0, 300 - 96, 10, 16}));
    EXPECT_EQ(narrow.fields[2].first, (RegisterRect{0, 300 - 32, 10, 16}));

    model->ToggleFlags();
    const RegisterLayout hidden = model->Layout(200, 300, 7, 13);
    // With the fields hidden no area is reserved, and the list gets the full height.
    EXPECT_EQ(hidden.list, (RegisterRect{0, 0, 200, 300}));
    EXPECT_TRUE(hidden.fields.empty());
}

}  // namespace
}  // namespace qel::host::test
