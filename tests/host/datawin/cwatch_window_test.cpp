// The C watch, global and local windows opened by their commands in the
// main window over qelvarsim and a downloaded gcc-built program: their
// rows, name panes, commands, RAM-monitor ticks while the target runs, the
// program's watch-point file, and screenshots of each.
#include "tests/host/datawin/answer_next.h"
#include "cwatch_fixture.h"

#include "tests/core/expr/gdb_print_fixture.h"

#include "host/datawin/callstack/call_stack_view.h"
#include "host/datawin/cwatch/cwatch_settings.h"
#include "host/datawin/cwatch/cwatch_wnd.h"
#include "host/datawin/dialogs/cwatch_expression_dlg.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/mainframe/main_frame.h"

#include "core/api/cexp.h"
#include "core/api/in1.h"
#include "core/api/load.h"
#include "platform/settings/private_profile.h"
#include "tests/support/loaded_library.h"
#include "tests/host/program_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gmock/gmock.h>

namespace qel::host::test {
namespace {

using ::testing::Contains;
namespace cwatch_cmd = cwatch_command;

// Drives the windows through a real main frame, as a person would: a command id goes to the
// frame's router, and the rows are then read from the shared family model. The program is loaded
// before the frame is made, so the first window opened already has symbols to show.
class CwatchWindowTest : public CwatchTest {
protected:
    void SetUp() override {
        CwatchTest::SetUp();
        // A skip raised in the base's SetUp returns only from that function, so it has to be asked
        // about here before anything is built on the base.
        if (IsSkipped()) return;
        if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
        vqbApp().CreateWindowTemplates();
        frame_ = std::make_unique<CMainFrame>();
        // The frame takes its time from now_, so a test picks the exact tick a sample will bear,
        // whatever the machine's speed.
        frame_->setClock([this] { return now_; });
        frame_->resize(1000, 700);
        frame_->show();
    }
    // Also runs after a skip or a failed load, when frame_ is still null. The windows close while
    // the frame is whole, and the frame goes before the base takes down what they read from.
    void TearDown() override {
        if (frame_) {
            frame_->mdiArea()->closeAllSubWindows();
            frame_.reset();
        }
        CwatchTest::TearDown();
    }
    // Gives null both when the router does not run the command and when the window left active is
    // not of the C watch family, so callers assert on the result before using it.
    CCwatchFrame* openWindow(std::uint32_t id) {
        if (!frame_->router().run(id)) return nullptr;
        QApplication::processEvents();
        return qobject_cast<CCwatchFrame*>(frame_->mdiArea()->activeSubWindow());
    }
    // Reads the family's list for the kind, not the painted widget: the members of an expanded row
    // count as rows of their own, and rows scrolled out of view are included.
    std::vector<std::string> texts(int kind) {
        std::vector<std::string> rows;
        for (const auto& item : cwatchFamily().list(kind).items) rows.push_back(item.expression);
        return rows;
    }
    // The first row with exactly this expression answers. A missing row gives a text of its own,
    // so a failure tells it apart from a row whose value is empty.
    std::string value(int kind, const std::string& expression) {
        for (const auto& item : cwatchFamily().list(kind).items)
            if (item.expression == expression) return item.value;
        return "<no row>";
    }
    // Pending layout and paint events are served first, so the picture shows the rows as they
    // stand now.
    void shoot(QWidget* window, const char* name) {
        QApplication::processEvents();
        window->grab().save(QString::fromStdString(artifact(name).string()));
    }

    std::unique_ptr<CMainFrame> frame_;
};

TEST_P(CwatchWindowTest, TheGlobalWindowShowsTheProgramsGlobalsAsGdbPrintsThem) {
    CCwatchFrame* window = openWindow(41260);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QString("Global Window"));
    EXPECT_EQ(window->GetWinID(), 41260);
    ASSERT_NE(window->NamePane(0), nullptr);
    EXPECT_EQ(window->NamePane(0)->text(), QString("Prog:"));
    EXPECT_EQ(window->NamePane(1)->text(), QString("prog.elf"));
    EXPECT_THAT(texts(kCwatchGlobal), Contains("arr100"));
    const std::vector<std::string> names{"x", "b", "A", "a"};
    const auto printed = qel::test::gdbPrinted(folder_.path() / "prog.elf", names, "");
    // When gdb printed nothing for the first name the loop does not run at all, and the rest of
    // the test goes on without the comparison.
    for (std::size_t i = 0; printed[0] && i < names.size(); ++i) EXPECT_EQ(value(kCwatchGlobal, names[i]), *printed[i]);
    // Expanded rows show their members indented under a "-".
    auto* view = CCwatchCoreView::ViewOfKind(kCwatchGlobal);
    ASSERT_NE(view, nullptr);
    const auto& items = cwatchFamily().list(kCwatchGlobal).items;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].expression == "s") view->Model().doubleClick(int(i) - cwatchFamily().list(kCwatchGlobal).topIndex);
    EXPECT_THAT(texts(kCwatchGlobal), Contains("(s).bytes"));
    shoot(window, "global-window.png");
}

// An ordinary session stores the RAM monitor's area; the next start opens
// the family's windows while that differs from the target's, and setting it
// makes the target announce the change to every window.
TEST_P(CwatchWindowTest, AWindowOpenedAtStartUpSetsTheStoredRamMonitorAreaOnceItIsWhole) {
    std::uint32_t before = 0;
    if (IN1_Get_rram_area(&before) != 1) GTEST_SKIP() << "the target has no RAM monitor";
    // Must differ from the target's present area, or the final comparison would hold with nothing
    // set: 1024 gives 2048, and any other size gives 1024.
    const std::uint32_t stored = before == 1024 ? 2048 : 1024;
    settings::PrivateProfile(profile_).putInt(kCwatchSettingsSection, "RAMAREA", std::int32_t(stored));
    vqbApp().SetInitial(1);
    // In order: the C watch, global, file local and local windows.
    for (const std::uint32_t id : {41257u, 41260u, 41259u, 41258u}) {
        SCOPED_TRACE(id);
        // The window before has already changed the area, so it is put back each time; otherwise
        // only the first of the four would be tested.
        ASSERT_EQ(IN1_Set_rram_area(before), 1);
        CCwatchFrame* window = openWindow(id);
        ASSERT_NE(window, nullptr);
        std::uint32_t area = 0;
        ASSERT_EQ(IN1_Get_rram_area(&area), 1);
        EXPECT_EQ(area, stored);
        // close() may or may not destroy the window at once. The guarded pointer turns null if it
        // did, and deleting null does nothing; if it did not, the window goes here, before the
        // next one opens.
        QPointer<CCwatchFrame> closing(window);
        window->close();
        delete closing.data();
    }
    // The application object outlives this test, so the start-up state is taken off again.
    vqbApp().SetInitial(0);
}

TEST_P(CwatchWindowTest, TheCwatchAddsExpandsAndSetsAndKeepsItsRowsInTheProgramsFile) {
    // Another window's request opens the C watch.
    ASSERT_EQ(AddCWatch("s"), 1);
    auto* window = qobject_cast<CCwatchFrame*>(frame_->mdiArea()->activeSubWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QString("C Watch Window"));
    EXPECT_EQ(window->NamePane(0), nullptr);
    CCwatchCoreView* view = CCwatchCoreView::ViewOfKind(kCwatchWatch);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(AddCWatchPointer("ip"), 1);
    // The answer is set up before the command is sent, because the dialog opens inside OnCommand.
    answerNext<CAddCwatchDlg>([](CAddCwatchDlg& dialog) { dialog.ExpressionEdit()->setText("x"); });
    view->OnCommand(cwatch_cmd::kAdd);
    EXPECT_EQ(texts(kCwatchWatch), (std::vector<std::string>{"s", "*(ip)", "x"}));
    // Expanding s puts five rows beneath it, so 3 rows become 8: "*(ip)" moves from index 1 to 6
    // and x from 2 to 7. The press and the find below use these new positions.
    view->Model().doubleClick(0);
    EXPECT_EQ(texts(kCwatchWatch).size(), 8u);

    // Set: the value reaches the target.
    view->Model().press(7);
    ASSERT_TRUE(view->CommandEnabled(cwatch_cmd::kSet));
    answerNext<CSetCwatchDlg>([](CSetCwatchDlg& dialog) { dialog.ExpressionEdit()->setText("1009"); });
    view->OnCommand(cwatch_cmd::kSet);
    // The evaluator is asked for x directly, apart from the row's text, so a row that merely
    // echoed what was typed would not pass.
    std::uint32_t x = 0;
    ASSERT_EQ(CEXP_Eval("x", &x), 1);
    EXPECT_EQ(x, 1009u);
    QApplication::processEvents();
    EXPECT_EQ(value(kCwatchWatch, "x"), "1009");
    shoot(window, "c-watch.png");

    // Find: the modeless dialog tells the view to look for the next row.
    view->OnCommand(cwatch_cmd::kCancel);
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(view->FindDialog(), nullptr);
    view->FindDialog()->SetFindString("ip");
    FindDialogEvent next(FindDialogEvent::kFindNext);
    QCoreApplication::sendEvent(view, &next);
    // Index 6 is "*(ip)", after s and its five members: the search text "ip" matches inside a
    // longer expression.
    EXPECT_EQ(cwatchFamily().list(kCwatchWatch).selectedIndex(), 6);
    QTest::keyClick(view->FindDialog(), Qt::Key_Escape);
    EXPECT_EQ(view->FindDialog(), nullptr);

    // A reload: the rows go to the program's file and come back from it.
    const std::string file = (folder_.path() / "prog.cwp").string();
    // Hint 1034 makes the view write its rows. Three points are stored although eight rows show:
    // only the added expressions are kept, not the members of s, and the keys count from 0, so
    // cwp1 is the second one.
    view->OnUpdate(nullptr, 1034, nullptr);
    EXPECT_EQ(settings::PrivateProfile(file).getString("CWatch Window", "num of points", ""), "3");
    EXPECT_EQ(settings::PrivateProfile(file).getString("CWatch Window", "cwp1", ""), "*(ip)");
    // The file is changed between the writing and the reading, so the single row "b" can only have
    // come from the file, not from rows still held in memory.
    ASSERT_TRUE(settings::PrivateProfile(file).replaceSection("CWatch Window", {{"num of points", "1"}, {"cwp0", "b"}}));
    view->OnUpdate(nullptr, 1010, nullptr);
    EXPECT_EQ(texts(kCwatchWatch), (std::vector<std::string>{"b"}));
    window->close();
    EXPECT_EQ(settings::PrivateProfile(file).getString("CWatch Window", "cwp0", ""), "b");
}

// Add Pointer clicked on the window's tool bar: of a structure, a box says
// it is not a pointer and no row is added; of a pointer, its pointee's row.
TEST_P(CwatchWindowTest, AddPointerOfAStructureSaysItIsNotAPointer) {
    ASSERT_EQ(AddCWatch("x"), 1);
    auto* window = qobject_cast<CCwatchFrame*>(frame_->mdiArea()->activeSubWindow());
    ASSERT_NE(window, nullptr);
    QToolButton* button = nullptr;
    // The button is found by the command id in its action's data, so the test does not depend on
    // its caption, icon or place on the bar.
    for (QToolButton* b : window->findChildren<QToolButton*>())
        if (b->defaultAction() && b->defaultAction()->data().toUInt() == cwatch_cmd::kAddPointer) button = b;
    ASSERT_NE(button, nullptr) << "no Add Pointer button";
    ASSERT_TRUE(button->isEnabled());
    // The boxes' texts come from the target GUI library's table, kept for
    // the process: the error display keeps what it bound.
    static const qel::test::LoadedLibrary gui("libqelvargui.so");
    ASSERT_TRUE(gui) << gui.error();
    vqbApp().SetModules(self_, gui.get(), nullptr, nullptr);
    // Boxes are counted against this number, so any shown earlier do not matter: the structure
    // adds one, and the pointer afterwards adds none.
    const std::size_t before = ui_->callsOf(ui::UiCall::Kind::MessageBox).size();
    answerNext<CAddCwatchPtrDlg>([](CAddCwatchPtrDlg& dialog) { dialog.ExpressionEdit()->setText("s"); });
    QTest::mouseClick(button, Qt::LeftButton);
    const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), before + 1) << "no box";
    EXPECT_THAT(boxes.back().text, ::testing::HasSubstr("s is not a pointer."));
    EXPECT_THAT(boxes.back().text, ::testing::HasSubstr("ERROR 6429: The operand must be an address value."));
    EXPECT_EQ(texts(kCwatchWatch), (std::vector<std::string>{"x"}));

    answerNext<CAddCwatchPtrDlg>([](CAddCwatchPtrDlg& dialog) { dialog.ExpressionEdit()->setText("ip"); });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(ui_->callsOf(ui::UiCall::Kind::MessageBox).size(), before + 1);
    EXPECT_EQ(texts(kCwatchWatch), (std::vector<std::string>{"x", "*(ip)"}));
    EXPECT_EQ(value(kCwatchWatch, "*(ip)"), "7");
    shoot(window, "c-watch-add-pointer.png");
    // The GUI library is unbound from the application again, though the static handle keeps it
    // loaded.
    vqbApp().SetModules(self_, nullptr, nullptr, nullptr);
}

// A program built at -O2 stopped in its function: the File Local window
// lists the constants gcc kept only as values, with gdb's values.
TEST_P(CwatchWindowTest, TheFileLocalWindowShowsTheConstantsGccKeptOnlyAsValues) {
    const std::string elf = buildProgram(folder_.path(), kConstantsProgram, "-O2");
    ASSERT_FALSE(elf.empty()) << "gcc -m32 is not usable here";
    ASSERT_TRUE(downloadProgram(elf));
    const auto printed = qel::test::gdbPrinted(elf, {"sep", "bias", "magic"}, "");
    // Without gdb's values there is nothing to compare with, so this fails instead of passing
    // unproved.
    if (!printed[0]) FAIL() << "gdb is not usable here";
    CCwatchFrame* window = openWindow(41259);
    ASSERT_NE(window, nullptr);
    const char* unit = nullptr;
    std::uint16_t line = 0;
    // The line to stop at is looked up from the symbols, so editing the program's text does not
    // leave a stale line number here.
    ASSERT_EQ(LOAD_GetFUNCinfo("paths.c", "path_depth", &unit, &line), 1);
    stopAtLine("paths.c", line);
    CCwatchCoreView::ViewOfKind(kCwatchFileLocal)->OnUpdate(nullptr, 1002, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(window->NamePane(1)->text(), QString("paths.c"));
    // The two fallback texts differ, "<no row>" here and "(gdb: none)" there, so a constant
    // missing on both sides still fails.
    EXPECT_EQ(value(kCwatchFileLocal, "sep"), printed[0].value_or("(gdb: none)"));
    EXPECT_EQ(value(kCwatchFileLocal, "bias"), printed[1].value_or("(gdb: none)"));
    EXPECT_EQ(value(kCwatchFileLocal, "magic"), printed[2].value_or("(gdb: none)"));
    shoot(window, "file-local-constants.png");
}

TEST_P(CwatchWindowTest, TheLocalWindowShowsTheFunctionsVariablesAtAStop) {
    CCwatchFrame* window = openWindow(41258);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->NamePane(0)->text(), QString("Func:"));
    EXPECT_EQ(window->NamePane(1)->text(), QString(""));
    EXPECT_GE(window->NamePane(1)->minimumWidth(), 10);
    EXPECT_EQ(window->NamePane(2)->text(), QString("Filename:"));
    EXPECT_EQ(cwatchFamily().list(kCwatchLocal).count(), 0);
    stopAtLine("prog.c", 23);
    // A local's address depends on the frame, so it is evaluated only after the stop. The four
    // bytes written there are the int 4, low byte first.
    std::uint32_t at = 0;
    ASSERT_EQ(CEXP_Eval("&inner_v", &at), 1);
    poke(at, {4, 0, 0, 0});
    frame_->mdiArea()->activeSubWindow();
    // The poke went straight to memory, so the view is told of a stop with hint 1002 and reads its
    // rows again; only then can the 4 show.
    CCwatchCoreView::ViewOfKind(kCwatchLocal)->OnUpdate(nullptr, 1002, nullptr);
    EXPECT_THAT(texts(kCwatchLocal), Contains("inner_v"));
    EXPECT_EQ(value(kCwatchLocal, "inner_v"), "4");
    EXPECT_EQ(window->NamePane(1)->text(), QString("sum"));
    EXPECT_EQ(window->NamePane(3)->text(), QString("prog.c"));
    shoot(window, "local-window.png");
}

TEST_P(CwatchWindowTest, WhileTheTargetRunsTheTicksSampleEveryWindowButTheLocalOne) {
    for (std::uint32_t id : {41257u, 41258u, 41259u, 41260u}) ASSERT_NE(openWindow(id), nullptr) << id;
    CwatchModel& family = cwatchFamily();
    if (!CCwatchCoreView::ViewOfKind(kCwatchWatch)->CommandEnabled(cwatch_cmd::kRamMonitorEnable))
        GTEST_SKIP() << "the target has no RAM monitor";
    family.ramMonitorEnabled = true;
    family.samplingPeriod = 100;
    // Zero stands for "not sampled yet" in this test: the wait ends when it changes, and the local
    // window must still hold it at the end.
    for (int kind = 0; kind < kCwatchKinds; ++kind) family.list(kind).lastSampleTick = 0;
    writeLoopProgram();
    ASSERT_EQ(IN1_Gb_exe(0x1000), 1);
    // The frame's clock stands still at 5000, well past the period of 100 counted from 0, so each
    // window sampled bears exactly 5000.
    now_ = 5000;
    QElapsedTimer waited;
    waited.start();
    // The limit of 3000 ms is real time, unlike now_, so a target that gives no ticks ends the
    // wait and fails the checks below instead of hanging.
    while (family.list(kCwatchWatch).lastSampleTick == 0 && waited.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(family.list(kCwatchWatch).lastSampleTick, 5000u);
    EXPECT_EQ(family.list(kCwatchGlobal).lastSampleTick, 5000u);
    EXPECT_EQ(family.list(kCwatchFileLocal).lastSampleTick, 5000u);
    EXPECT_EQ(family.list(kCwatchLocal).lastSampleTick, 0u);
    ASSERT_EQ(IN1_Stop_exe(), 1);
    // The family is shared beyond this test, so sampling is switched off again.
    family.ramMonitorEnabled = false;
}

// Has no main frame: the views are made directly as plain widgets, and need only the loaded
// program and the shared family model.
class CwatchFrameTest : public CwatchTest {
protected:
    std::vector<std::string> texts(int kind) {
        std::vector<std::string> rows;
        for (const auto& item : cwatchFamily().list(kind).items) rows.push_back(item.expression);
        return rows;
    }
};

TEST_P(CwatchFrameTest, TheLocalWindowFollowsTheFrameChosenInTheCallStack) {
    if (!loadProgram("int inner(int x) {\n    int ix = x + 1;\n    return ix;\n}\n"
                     "int outer(int x) {\n    int ox = 5;\n    return inner(x) + ox;\n}\n"
                     "int main(void) { return outer(1); }\n"))
        FAIL() << "gcc -m32 is not usable here";
    std::uint32_t inInner = 0;
    std::uint32_t inOuter = 0;
    ASSERT_EQ(LOAD_LineToAddr("prog.c", 3, &inInner), 1);
    ASSERT_EQ(LOAD_LineToAddr("prog.c", 7, &inOuter), 1);
    // The frame record at the frame base: the caller's frame base, then the
    // return address into outer().
    ASSERT_EQ(IN1_Put_PC(inInner), 1);
    ASSERT_EQ(IN1_Put_reg(6, 0x3000), 1);
    // Both words are low byte first: 0x3100 as the caller's frame base, then the address in outer,
    // of which three bytes are filled in, so 0x1234 is stored as 34 12 00 00.
    poke(0x3000, {0x00, 0x31, 0x00, 0x00, std::uint8_t(inOuter), std::uint8_t(inOuter >> 8),
                  std::uint8_t(inOuter >> 16), 0x00});

    CLocalView local;
    local.resize(420, 200);
    local.show();
    local.OnInitialUpdate();
    EXPECT_EQ(local.Model().panes().name, "inner");
    EXPECT_THAT(texts(kCwatchLocal), Contains("ix"));
    CCallStackView stack;
    stack.resize(420, 120);
    stack.show();
    stack.OnInitialUpdate();
    // Only inner and its caller are required, as the stack was laid out by hand no further than
    // the return into outer.
    ASSERT_GE(stack.GetCount(), 2);
    // Item 0 is the innermost function and item 1 its caller. The local view is not touched here:
    // it has to follow the choice made in the other view, and go back when item 0 is chosen.
    stack.OnDblClkItem(1);
    EXPECT_EQ(local.Model().panes().name, "outer");
    EXPECT_THAT(texts(kCwatchLocal), Contains("ox"));
    EXPECT_THAT(texts(kCwatchLocal), ::testing::Not(Contains("ix")));
    stack.OnDblClkItem(0);
    EXPECT_EQ(local.Model().panes().name, "inner");
    CEXP_Clear_UpDown_Addr();
}

// One link is given, so each test of the suite runs once, with the link's name in the test's name.
INSTANTIATE_TEST_SUITE_P(Links, CwatchFrameTest, ::testing::Values(qel::test::Link::SharedMemory),
                         qel::test::linkName);

INSTANTIATE_TEST_SUITE_P(Links, CwatchWindowTest, ::testing::Values(qel::test::Link::SharedMemory),
                         qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
