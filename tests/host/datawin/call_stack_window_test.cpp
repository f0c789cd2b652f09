// The call stack window against qelvarsim: the program stopped in code
// without line information, while running, and stopped again.
#include "tests/host/frame/dulo_program_fixture.h"
#include "tests/host/frame/frame_target_fixture.h"

#include "host/datawin/callstack/call_stack_view.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/app/vqb_doc.h"

#include "core/api/cexp.h"
#include "core/api/evt.h"
#include "core/api/in1.h"
#include "core/api/load.h"

#include <cstdio>

#include <QListWidget>

namespace qel::host::test {
namespace {

// Adds nothing to the base; the separate name gives these tests their own suite to instantiate at
// the end.
class CallStackWindowTest : public ProgramTargetTest {};

TEST_P(CallStackWindowTest, ShowsTheFramesOfTheStoppedProgram) {
    ASSERT_TRUE(connect({}));
    writeLoopProgram();
    ASSERT_EQ(IN1_Put_PC(0x1000), 1);
    // The breakpoint has to be set before the program is started, since 0x2000 is where the run is
    // expected to end and the address the first line must show.
    ASSERT_EQ(IN1_Set_BP(0x2000), 1);
    ASSERT_EQ(IN1_Gb_exe(0x1000), 1);
    ASSERT_TRUE(waitStopped());

    CCallStackView view;
    view.resize(420, 160);
    view.show();
    view.OnInitialUpdate();
    // A lower bound only: the setup fixes the innermost line, not what the walk finds beyond it.
    ASSERT_GE(view.GetCount(), 1);
    // No line information: the address alone, in the target's digits.
    EXPECT_EQ(view.ListBox()->item(0)->text(), QString(" :: 002000"));
    EXPECT_EQ(view.GetItemData(0), 0x2000u);
    EXPECT_EQ(view.GetCurSel(), 0);
    view.grab().save(QString::fromStdString(artifact("call-stack.png").string()));

    // The hint is handed to the view directly and the target stays stopped, so the 1002 below
    // finds the same address again.
    view.OnUpdate(nullptr, 1001, nullptr);
    ASSERT_EQ(view.GetCount(), 1);
    EXPECT_EQ(view.ListBox()->item(0)->text(), QString("Now running!"));
    EXPECT_EQ(view.GetCurSel(), -1);
    view.OnUpdate(nullptr, 1002, nullptr);
    EXPECT_EQ(view.ListBox()->item(0)->text(), QString(" :: 002000"));
    EXPECT_EQ(view.Model().UpDownCounter(), 0);
    // The current line is chosen already: nothing moves.
    view.OnDblClkItem(0);
    EXPECT_EQ(view.Model().UpDownCounter(), 0);
}

TEST_P(CallStackWindowTest, AFrameWithLineInformationShowsFunctionLineAndFile) {
    ASSERT_TRUE(connect({}));
    if (!loadBuiltProgram({{"prog.c", "int outer(int);\nint inner(int x) {\n    return x + 1;\n}\n"
                                      "int outer(int x) {\n    return inner(x);\n}\n"}}))
        FAIL() << "gcc -m32 is not usable here";
    std::uint32_t line3 = 0;
    ASSERT_EQ(LOAD_LineToAddr("prog.c", 3, &line3), 1);
    // The program is not run: putting the program counter on the line is enough for the innermost
    // frame.
    ASSERT_EQ(IN1_Put_PC(line3), 1);

    CCallStackView view;
    view.resize(520, 120);
    view.show();
    view.OnInitialUpdate();
    ASSERT_GE(view.GetCount(), 1);
    char address[16];
    // Six upper-case digits, padded with zeros: 0x2000 would give " :: 002000". Even eight digits
    // fit the buffer, with 4 characters before them and the closing null.
    std::snprintf(address, sizeof address, " :: %06X", line3);
    const QString first = view.ListBox()->item(0)->text();
    EXPECT_TRUE(first.startsWith("inner")) << first.toStdString();
    EXPECT_TRUE(first.contains(" [3] ")) << first.toStdString();
    EXPECT_TRUE(first.endsWith(QString("prog.c") + address)) << first.toStdString();
    // The program counter stands at the start of the line, so the jump address equals it.
    EXPECT_EQ(view.GetItemData(0), line3);
    view.grab().save(QString::fromStdString(artifact("call-stack-lines.png").string()));
}

// A document view that records the hints the other windows get.
class HintRecorder : public CVqbDocView {
public:
    // Keeps the hints in order of arrival and drops sender and object, so a test can compare the
    // whole sequence.
    void OnUpdate(CVqbDocView*, long hint, void*) override { hints.push_back(hint); }
    std::vector<long> hints;
};

TEST_P(CallStackWindowTest, ChoosingTheCallersLineMovesTheSharedFrame) {
    ASSERT_TRUE(connect({}));
    if (!loadBuiltProgram({{"prog.c", "int outer(int);\nint inner(int x) {\n    return x + 1;\n}\n"
                                      "int outer(int x) {\n    return inner(x);\n}\n"}}))
        FAIL() << "gcc -m32 is not usable here";
    std::uint32_t inInner = 0;
    std::uint32_t inOuter = 0;
    ASSERT_EQ(LOAD_LineToAddr("prog.c", 3, &inInner), 1);
    ASSERT_EQ(LOAD_LineToAddr("prog.c", 6, &inOuter), 1);
    // The frame record at the frame base: the caller's frame base, then the
    // return address into outer().
    ASSERT_EQ(IN1_Put_PC(inInner), 1);
    // Register 6 supplies the frame base from which the walk reads the caller's record.
    ASSERT_EQ(IN1_Put_reg(6, 0x3000), 1);
    // Both values lie low byte first: 00 31 00 00 is the caller's frame base 0x3100, and the next
    // four bytes are inOuter. Its top byte is written as 0, so the address must fit in 24 bits.
    poke(0x3000, {0x00, 0x31, 0x00, 0x00, std::uint8_t(inOuter), std::uint8_t(inOuter >> 8),
                  std::uint8_t(inOuter >> 16), 0x00});

    HintRecorder other;
    vqbApp().GetDocument()->AddView(&other);
    CCallStackView view;
    view.resize(520, 120);
    view.show();
    view.OnInitialUpdate();
    ASSERT_GE(view.GetCount(), 2);
    EXPECT_TRUE(view.ListBox()->item(0)->text().startsWith("inner [3] ")) << view.ListBox()->item(0)->text().toStdString();
    EXPECT_TRUE(view.ListBox()->item(1)->text().startsWith("outer [6] ")) << view.ListBox()->item(1)->text().toStdString();
    view.grab().save(QString::fromStdString(artifact("call-stack-two-frames.png").string()));

    // Filling the list may already have sent hints; from here on only those of the choice count.
    other.hints.clear();
    view.OnDblClkItem(1);
    EXPECT_EQ(view.Model().UpDownCounter(), 1);
    EXPECT_EQ(view.GetCurSel(), 1);
    EXPECT_EQ(other.hints, std::vector<long>{1019});
    // Expressions are evaluated in the caller's frame now.
    std::uint32_t address = 0;
    std::uint32_t frameBase = 0;
    // Both values come from the record poked above: the return address and the saved frame base
    // 0x3100.
    ASSERT_EQ(CEXP_Get_UpDown_Addr(&address, &frameBase), 1);
    EXPECT_EQ(address, inOuter);
    EXPECT_EQ(frameBase, 0x3100u);
    std::uint16_t line = 0;
    const char* file = nullptr;
    std::uint32_t value = 0;
    EVT_ChkUp(&line, &file, &value);
    EXPECT_EQ(line, 6);
    // Back to the innermost frame: a move down.
    view.OnDblClkItem(0);
    // The list was not cleared in between, so the 1020 of the move down follows the earlier 1019.
    EXPECT_EQ(other.hints, (std::vector<long>{1019, 1020}));
    // The document holds the address of a local object, so it must be taken out before the test
    // returns.
    vqbApp().GetDocument()->RemoveView(&other);
}

// A parameterised suite runs only where it is instantiated; here each test runs once, over TCP.
INSTANTIATE_TEST_SUITE_P(Links, CallStackWindowTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
