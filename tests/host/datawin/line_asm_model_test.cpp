// Line assemble over qelvarsim: the listing, the step from line to line,
// shorter and longer replacements, breaks inside new code, the keys of the
// list, and the dialog's settings.
#include "tests/host/frame/frame_target_fixture.h"

#include "host/datawin/lineasm/line_asm_model.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"

#include "core/api/asm.h"
#include "core/api/in1.h"
#include "platform/settings/private_profile.h"

#include <gmock/gmock.h>

#include <fstream>

namespace qel::host::test {
namespace {

// The tests place their code here and count the offsets of the following instructions from it.
constexpr std::uint32_t kAt = 0x3000;

// Gives the bytes a line assembles to at an address, as the expected contents of memory. EXPECT is
// used because ASSERT cannot return from a function with a result. The pointer and size start as
// null and 0, so a failure that leaves them alone yields an empty vector.
std::vector<std::uint8_t> codeOf(const char* line, std::uint32_t at = kAt) {
    std::uint8_t* code = nullptr;
    std::uint32_t size = 0;
    EXPECT_EQ(ASM_TranslateAsm(at, line, &code, &size), 1) << line;
    return std::vector<std::uint8_t>(code, code + size);
}

class LineAsmTest : public FrameTargetTest {
protected:
    void SetUp() override {
        FrameTargetTest::SetUp();
        // A skip in the base class only ends the base class's SetUp, so it has to be checked here
        // before the target is used.
        if (IsSkipped()) return;
        ASSERT_TRUE(connect({}));
        coreFunctions().EXP_Init();
        profile_ = folder_.path() / "qelvar.ini";
        // Every test starts with an empty profile of its own, so options saved by one cannot reach
        // another.
        std::ofstream(profile_) << "";
        vqbApp().SetProfileFile(profile_);
    }
    void TearDown() override {
        vqbApp().SetProfileFile({});
        FrameTargetTest::TearDown();
    }
    // Lines assembled one after the other from kAt.
    void program(const std::vector<const char*>& lines) {
        // The address is not advanced here: ASM_MakeAsm gets a pointer to it and moves it past
        // each line it has written.
        std::uint32_t at = kAt;
        for (const char* line : lines) ASSERT_EQ(ASM_MakeAsm(&at, line), 1) << line;
    }
    LineAsmModel make() {
        // The warning callback refers to the fixture, so a test may still change answer_ after the
        // model has been made and read the texts from warnings_.
        LineAsmModel model(coreFunctions(), recordingErrors(), [this](const std::string& text) {
            warnings_.push_back(text);
            return answer_;
        });
        // The number of rows is set before the listing is filled, which is why the tests find six
        // lines in it.
        model.setRows(6);
        model.SetAddress(kAt);
        model.FillListing(true, kAt);
        return model;
    }
    std::vector<std::string> warnings_;
    bool answer_ = true;
    std::filesystem::path profile_;
};

TEST_P(LineAsmTest, TheListingShowsAddressLabelAndInstructionFromTheTop) {
    program({"mov.b #12h,r0l", "inc.w a0", "nop"});
    LineAsmModel model = make();
    ASSERT_EQ(model.listing().size(), 6u);
    // The first instruction takes three bytes and the second two, so the next lines are at kAt + 3
    // and kAt + 5.
    EXPECT_EQ(model.listing()[1].address, kAt + 3);
    EXPECT_EQ(model.listing()[2].address, kAt + 5);
    EXPECT_TRUE(model.listing()[0].text.starts_with("003000")) << model.listing()[0].text;
    EXPECT_EQ(model.listing()[0].text.substr(22, 3), "   ");
    EXPECT_EQ(model.selectedRow(), 0);
    EXPECT_EQ(model.focus, LineAsmModel::Field::Code);
    EXPECT_EQ(model.PreviousInstructionAddress(kAt + 5), kAt + 3);
}

// The field warning is the option set in the model, answer is what the warning callback returns,
// and warned says whether that callback is expected to be called at all.
struct Replacement {
    const char* name;
    std::vector<const char*> before;
    const char* line;
    bool nop;
    bool warning;
    bool answer;
    std::vector<const char*> expected;  // the code from kAt afterwards
    std::uint32_t next;                 // the address the dialog moves to
    bool warned;
};

TEST_P(LineAsmTest, ReplacementsWriteAsTheOptionsSay) {
    // In the shorter cases two bytes replace three. With the NOP option one nop fills the gap and
    // the next address is kAt + 3; without it the old third byte stays and the next address is kAt
    // + 2. In the longer cases four bytes replace two and run over the rts, unless the warning is
    // refused, which leaves both memory and address alone.
    const Replacement cases[] = {
        {"shorter with NOP", {"mov.b #12h,r0l", "rts"}, "inc.w a0", true, true, true, {"inc.w a0", "nop", "rts"}, kAt + 3,
         false},
        {"shorter without NOP", {"mov.b #12h,r0l", "rts"}, "inc.w a0", false, true, true, {"inc.w a0"}, kAt + 2, false},
        {"longer, confirmed", {"inc.w a0", "rts"}, "mov.w #1234h,r0", true, true, true, {"mov.w #1234h,r0"}, kAt + 4,
         true},
        {"longer, refused", {"inc.w a0", "rts"}, "mov.w #1234h,r0", true, true, false, {"inc.w a0", "rts"}, kAt, true},
        {"longer without WARNING", {"inc.w a0", "rts"}, "mov.w #1234h,r0", true, false, false, {"mov.w #1234h,r0"},
         kAt + 4, false},
        {"same size", {"inc.w a0", "rts"}, "mov.w r0,r1", true, true, true, {"mov.w r0,r1", "rts"}, kAt + 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A known pattern removes what the case before left behind and marks the bytes after the
        // short program.
        poke(kAt, std::vector<std::uint8_t>(8, 0xDE));
        program(c.before);
        // Taken after the old program is in place, so the bytes beyond the new code can be
        // compared with what was there before.
        std::vector<std::uint8_t> oldBytes = peek(kAt, 8);
        LineAsmModel model = make();
        model.nop = c.nop;
        model.warning = c.warning;
        answer_ = c.answer;
        warnings_.clear();
        model.codeText = c.line;
        model.Assemble(false);
        std::vector<std::uint8_t> expected;
        for (const char* line : c.expected) {
            // Each line is translated for the address it will occupy, which is kAt plus the bytes
            // collected so far.
            const auto code = codeOf(line, kAt + std::uint32_t(expected.size()));
            expected.insert(expected.end(), code.begin(), code.end());
        }
        const auto now = peek(kAt, 8);
        EXPECT_EQ(std::vector<std::uint8_t>(now.begin(), now.begin() + std::ptrdiff_t(expected.size())), expected);
        // What the new code did not cover keeps its old bytes.
        EXPECT_EQ(std::vector<std::uint8_t>(now.begin() + std::ptrdiff_t(expected.size()), now.end()),
                  std::vector<std::uint8_t>(oldBytes.begin() + std::ptrdiff_t(expected.size()), oldBytes.end()));
        EXPECT_EQ(model.current(), c.next);
        EXPECT_EQ(warnings_.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(warnings_[0], "Generated code exceeds its previous code size.");
        }
        expectRefusal("");
    }
}

TEST_P(LineAsmTest, ABreakInsideTheNewCodeIsDisabledAndOneAtItsStartStays) {
    program({"inc.w a0", "inc.w a0", "rts"});
    ASSERT_EQ(IN1_Set_BP(kAt), 1);
    ASSERT_EQ(IN1_Set_BP(kAt + 2), 1);
    ASSERT_EQ(IN1_Set_BP(kAt + 4), 1);
    LineAsmModel model = make();
    // The new instruction takes four bytes, kAt to kAt + 3. The break at kAt + 2 is now in its
    // middle and goes to state 257, while those at its start and just behind it keep 256. The
    // warning about the longer code is answered with yes by default.
    model.codeText = "mov.w #1234h,r0";
    model.Assemble(false);
    std::int32_t state = 0;
    ASSERT_EQ(IN1_Search_BP(kAt, &state), 1);
    EXPECT_EQ(state, 256);
    ASSERT_EQ(IN1_Search_BP(kAt + 2, &state), 1);
    EXPECT_EQ(state, 257);
    ASSERT_EQ(IN1_Search_BP(kAt + 4, &state), 1);
    EXPECT_EQ(state, 256);
}

TEST_P(LineAsmTest, EnterInTheAddressFieldOnlyMovesTheListing) {
    program({"inc.w a0", "inc.w a0", "rts"});
    const auto before = peek(kAt, 6);
    LineAsmModel model = make();
    // The address is read as hex. The nop in the code field must not be written, because true
    // tells Assemble that Enter came from the address field.
    model.addressText = "3002";
    model.codeText = "nop";
    model.Assemble(true);
    EXPECT_EQ(model.top(), kAt + 2);
    EXPECT_EQ(model.selectedRow(), 0);
    EXPECT_EQ(peek(kAt, 6), before);
}

TEST_P(LineAsmTest, AnAddressThatDoesNotEvaluateEndsTheStepWithoutWriting) {
    program({"inc.w a0", "inc.w a0", "rts"});
    const auto before = peek(kAt, 6);
    LineAsmModel model = make();
    struct Case {
        const char* address;
        const char* refusal;
    };
    // The second address is refused with a beep, the other two with the core's current error.
    const Case cases[] = {{"nosuch_label", "current"}, {"1000000", "beep"}, {"(", "current"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // The model is shared by all the cases, so the refusals are cleared each time and the
        // address must still be kAt after every one.
        refusals_.clear();
        model.addressText = c.address;
        model.codeText = "mov.w #1234h,r0";
        model.Assemble(false);
        expectRefusal(c.refusal);
        EXPECT_EQ(model.current(), kAt);
        EXPECT_EQ(peek(kAt, 6), before);
    }
}

TEST_P(LineAsmTest, AnEmptyLineWritesNothing) {
    program({"inc.w a0", "rts"});
    const auto before = peek(kAt, 4);
    LineAsmModel model = make();
    model.codeText = "";
    model.Assemble(false);
    EXPECT_EQ(peek(kAt, 4), before);
    EXPECT_EQ(model.current(), kAt);
}

TEST_P(LineAsmTest, ArrowKeysMoveTheListingAtItsEdgesOnly) {
    program({"inc.w a0", "inc.w a0", "inc.w a0", "inc.w a0", "inc.w a0", "inc.w a0", "inc.w a0", "rts"});
    LineAsmModel model = make();
    // The listing starts two instructions into the program, so there is code above it to scroll
    // to.
    model.FillListing(true, kAt + 4);
    model.selectRow(0);
    EXPECT_EQ(model.current(), kAt + 4);
    EXPECT_EQ(model.addressText, "003004");
    EXPECT_TRUE(model.key(LineAsmModel::Key::Up));
    EXPECT_EQ(model.top(), kAt + 2);
    // The listing moved by one line, so the selection goes to row 1 and stays on the instruction
    // at kAt + 4.
    EXPECT_EQ(model.selectedRow(), 1);
    // Away from the first and last row the model does not take the key, and the result is false.
    EXPECT_FALSE(model.key(LineAsmModel::Key::Up));
    EXPECT_FALSE(model.key(LineAsmModel::Key::Down));
    model.selectRow(5);
    EXPECT_TRUE(model.key(LineAsmModel::Key::Down));
    EXPECT_EQ(model.top(), kAt + 4);
}

TEST_P(LineAsmTest, TheOptionsAndThePlaceAreKept) {
    {
        // The first model sees an empty profile: both options are on and there is no stored place.
        // It is gone before the second one loads, so the values can only come from the file.
        LineAsmModel model = make();
        model.LoadSettings();
        EXPECT_TRUE(model.warning);
        EXPECT_TRUE(model.nop);
        EXPECT_FALSE(model.storedPlace());
        model.warning = false;
        model.SaveSettings(std::array<int, 4>{10, 20, 400, 300});
    }
    LineAsmModel again = make();
    again.LoadSettings();
    EXPECT_FALSE(again.warning);
    EXPECT_TRUE(again.nop);
    ASSERT_TRUE(again.storedPlace());
    EXPECT_EQ(*again.storedPlace(), (std::array<int, 4>{10, 20, 400, 300}));
    EXPECT_EQ(settings::PrivateProfile(profile_).getString("LINEASM", "POS", ""), "10,20,400,300,");
    struct Case {
        const char* text;
        bool read;
    };
    // Exactly four numbers are needed, and the comma after the last is optional. Three or five
    // numbers, letters, or a third value of 0 are refused.
    const Case cases[] = {{"1,2,3,4,", true}, {"1,2,3,4", true}, {"1,2,3", false}, {"1,2,0,4,", false},
                          {"a,b,c,d", false}, {"1,2,3,4,5", false}};
    for (const auto& c : cases) EXPECT_EQ(LineAsmModel::parsePlace(c.text).has_value(), c.read) << c.text;
}

// Runs every test of the suite once, over the shared memory link.
INSTANTIATE_TEST_SUITE_P(Links, LineAsmTest, ::testing::Values(qel::test::Link::SharedMemory), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
