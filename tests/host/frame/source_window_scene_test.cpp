// The source and program windows over a loaded program on qelvarsim: a
// routine whose Dulo bytes carry the lines of C text that is never
// compiled, so that the windows show source, mixed and disassembly rows of
// real target code. The person's path: the program window, File > Load
// Module, a source window at the program counter, Set PC here, a step, a
// break by a double click on its cell, Go, the modes, coverage colours, a
// tip, and an edit saved.
#include "frame_target_fixture.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/commands/prompt_port.h"
#include "host/frame/download/load_file.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/srcwin/source_edit_ctrl.h"
#include "host/frame/rundialogs/startup_symbol.h"
#include "host/srcwin/prg_view.h"
#include "host/srcwin/source_view_commands.h"
#include "host/srcwin/src_view.h"
#include "host/srcwin/src_wnd.h"

#include "core/api/in1.h"
#include "core/api/load.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qel::host::test {
namespace {

namespace cmd = qel::srcwin::cmd;
using qel::srcwin::kDisasmMode;
using qel::srcwin::kMixMode;
using qel::srcwin::kSourceMode;

// gas gives a `.loc` line to the next instruction it assembles, never to
// data: each line's Dulo bytes therefore start with an x86 instruction whose
// encoding is those bytes (mov moffs = A1 + 4 bytes, int = CD ib, int3 = CC).
//   line 7: INC.W A0; INC.W A0; JNE back to the second   A1 8E A1 8E 9A FD
//   line 8: JSR dulo_sub                                  CD 00 00 01
//   line 9: JMP scene_main                                CC 01 00 01
// dulo_sub (RTS, DF) comes first and has no line. The compiled function
// after the block gives the unit its address range, so that the routine
// lies in an object with lines.
constexpr const char* kScene = R"(int counter = 5;
unsigned char table[8];
#if 0
void scene_main(void)
{
    for (;;) {
        count_up();
        call_sub();
        restart();
    }
}
#endif
__asm__(".text\n"
        "dulo_sub:\n"
        "  .byte 0xDF\n"
        ".globl scene_main\n"
        "scene_main:\n"
        "  .loc 1 7\n"
        "  mov 0x9A8EA18E, %eax\n"
        "  .byte 0xFD\n"
        "  .loc 1 8\n"
        "  int $0x00\n"
        "  .byte 0x00, 0x01\n"
        "  .loc 1 9\n"
        "  int3\n"
        "  .byte 0x01, 0x00, 0x01\n");
void scene_end(void) {}
)";
constexpr std::uint32_t kSceneMain = 0x10001;
constexpr std::uint32_t kSceneCallLine = 0x10007;
constexpr std::uint32_t kRestartLine = 0x1000B;

class PromptWith final : public PromptPort {
public:
    explicit PromptWith(std::string answer) : answer_(std::move(answer)) {}
    std::optional<std::string> openFile(const FileDialogRequest&) override { return std::exchange(answer_, std::nullopt); }

private:
    std::optional<std::string> answer_;
};

class SourceWindowScene : public FrameTargetTest {
protected:
    void SetUp() override {
        FrameTargetTest::SetUp();
        if (IsSkipped()) return;
        const std::string compile = "cd '" + folder_.path().string() +
                                    "' && gcc -m32 -O0 -gdwarf-2 -gstrict-dwarf -nostdlib -static "
                                    "-fno-toplevel-reorder -Wl,-Ttext=0x10000 -Wl,--build-id=none "
                                    "-Wl,-e,scene_main scene.c -o scene.elf 2>/dev/null";
        std::ofstream(folder_.path() / "scene.c") << kScene;
        built_ = std::system(compile.c_str()) == 0;
        useElfSettings();
    }
    static QPoint cell(CSrcView& view, int id, int row) {
        QRect rect;
        view.GetRectColumn(id, row, &rect);
        return {rect.left() + view.GetcxChar() / 2 + 2, rect.center().y()};
    }
    bool built_ = false;
};

TEST_P(SourceWindowScene, LoadStepBreakGoModesAndAnEditSaved) {
    if (!built_) FAIL() << "gcc -m32 cannot build here";
    ASSERT_TRUE(connect({}));
    writeStartupSymbol(coreFunctions(), "scene_main");
    runStateCache().reset();
    vqbApp().CreateWindowTemplates();
    CMainFrame frame;
    std::uint32_t clock = 0;
    frame.setClock([&clock] { return clock += 1000; });
    frame.setPromptPort(std::make_unique<PromptWith>((folder_.path() / "scene.elf").string()));
    frame.setLoadFile([](const std::string& path, int kind) { return Utility::LoadFile(path.c_str(), kind); });
    int errors = 0;
    frame.setErrorDisplay([&] { ++errors; });
    frame.resize(900, 600);
    frame.show();

    // The program window, then File > Load Module: the program window
    // shows the start-up symbol's line on the second row.
    frame.updateCommands();
    frame.action(41250)->trigger();
    auto* program = vqbApp().GetMDIClient()->findChild<CPrgView*>();
    ASSERT_NE(program, nullptr);
    vqbApp().GetMDIClient()->activeSubWindow()->resize(860, 240);
    frame.action(kCmdLoadModule)->trigger();
    ASSERT_EQ(errors, 0);
    ASSERT_TRUE(waitFor([&] { return program->Model().displayMode() == kSourceMode; }));
    EXPECT_EQ(program->Model().topLine(), 6);
    EXPECT_TRUE(frame.windowTitle().contains("scene.elf")) << frame.windowTitle().toStdString();
    EXPECT_TRUE(frame.grab().save(QString::fromStdString(artifact("program-window-loaded.png").string())));
    std::uint32_t entry = 0;
    ASSERT_EQ(LOAD_SymToVal(1, "scene_main", &entry), 1);
    ASSERT_EQ(entry, kSceneMain);
    EXPECT_EQ(peek(kSceneMain, 6), (std::vector<std::uint8_t>{0xA1, 0x8E, 0xA1, 0x8E, 0x9A, 0xFD}));
    ASSERT_EQ(IN1_Put_PC(kSceneMain), 1);
    frame.updateCommands();
    frame.action(kCmdNewSourceWindow)->trigger();
    QMdiSubWindow* window = vqbApp().GetMDIClient()->activeSubWindow();
    ASSERT_NE(window, nullptr);
    auto* view = window->findChild<CSrcView*>();
    ASSERT_NE(view, nullptr);
    window->showMaximized();
    QApplication::processEvents();
    auto& model = view->Model();
    EXPECT_EQ(model.displayMode(), kSourceMode);
    EXPECT_EQ(view->IsPCLine(7), 1);
    // The program counter's line already on screen: the view keeps still.
    EXPECT_EQ(model.topLine(), 1);
    const auto row = [&model](int line) { return line - model.topLine() + 1; };
    EXPECT_TRUE(window->windowTitle().contains("scene.c")) << window->windowTitle().toStdString();

    // Set PC here on the restart line, then a step runs its jump.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell(*view, CSrcView::kColText, row(9)));
    ASSERT_TRUE(model.selectedAddressValid);
    EXPECT_EQ(model.selectedAddress, kRestartLine);
    ASSERT_TRUE(view->OnUpdateCommand(cmd::kSetPcHere).enabled);
    view->OnCommand(cmd::kSetPcHere);
    ASSERT_TRUE(waitFor([&] { return view->IsPCLine(9) == 1; }));
    frame.updateCommands();
    frame.action(kCmdStep)->trigger();
    ASSERT_TRUE(waitFor([&] { return view->IsPCLine(7) == 1 && !frame.runTimerActive(); }));
    EXPECT_EQ(pc(), kSceneMain);

    // A double click on the call line's break cell sets a break; Go stops there.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell(*view, CSrcView::kColBreak, row(8)));
    EXPECT_EQ(model.BreakMark(kSceneCallLine).find('B'), 0u) << model.BreakMark(kSceneCallLine);
    frame.updateCommands();
    frame.action(kCmdGo)->trigger();
    ASSERT_TRUE(waitFor([&] { return !frame.runTimerActive() && view->IsPCLine(8) == 1; }));
    EXPECT_EQ(pc(), kSceneCallLine);
    EXPECT_EQ(errors, 0);
    qel::srcwin::ColorPair colors;
    view->SetSrcColor(colors, 8);
    EXPECT_EQ(colors.background, qel::srcwin::SourceViewColors::shared().m_BkColorPC);
    EXPECT_TRUE(frame.grab().save(QString::fromStdString(artifact("source-view-source.png").string())));

    // Come on the restart line: the call returns and the run stops there.
    // (A press inside the last selection would start a drag instead.)
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      cell(*view, CSrcView::kColText, row(9)) + QPoint(8 * view->GetcxChar(), 0));
    ASSERT_TRUE(view->OnUpdateCommand(cmd::kCome).enabled);
    view->OnCommand(cmd::kCome);
    ASSERT_TRUE(waitFor([&] { return !frame.runTimerActive() && view->IsPCLine(9) == 1; }));
    EXPECT_EQ(pc(), kRestartLine);
    EXPECT_EQ(errors, 0);

    // Mixed mode: each line with the Dulo rows the disassembler gives.
    view->OnCommand(cmd::kMixMode);
    ASSERT_EQ(model.displayMode(), kMixMode);
    std::int32_t first = 0;
    ASSERT_TRUE(model.mix().LineToBuffPos(7, &first));
    std::uint32_t address = 0;
    std::uint32_t line = 0;
    EXPECT_TRUE(model.mix().BuffPosToLine(first + 1, &line) && line == 0);
    EXPECT_TRUE(model.mix().BuffPosToAddr(first + 1, &address));
    EXPECT_EQ(address, kSceneMain);
    EXPECT_TRUE(frame.grab().save(QString::fromStdString(artifact("source-view-mixed.png").string())));
    view->OnCommand(cmd::kDisasmMode);
    ASSERT_EQ(model.displayMode(), kDisasmMode);
    EXPECT_EQ(model.topAddress(), kSceneMain);  // line 6 has no code: line 7's
    EXPECT_TRUE(frame.grab().save(QString::fromStdString(artifact("source-view-disasm.png").string())));
    view->OnCommand(cmd::kSourceMode);
    ASSERT_EQ(model.displayMode(), kSourceMode);

    // The second double click clears the break.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell(*view, CSrcView::kColBreak, row(8)));
    EXPECT_EQ(model.BreakMark(kSceneCallLine).find('B'), std::string::npos);

    // Coverage colours: the target's coverage bits for lines with code.
    {
        const auto& colors = qel::srcwin::SourceViewColors::shared();
        const bool offered = coreFunctions().IN1_Get_service_info(279) != 0;
        EXPECT_EQ(view->OnUpdateCommand(cmd::kCoverageOnOff).enabled, offered);
        model.coverageDisplay = true;
        qel::srcwin::ColorPair code;
        view->SetSrcColor(code, 8);
        qel::srcwin::ColorPair none;
        view->SetSrcColor(none, 2);
        // qelvarsim offers no coverage and reads every bit as 0: a line
        // with code was not executed, a line without is unknown.
        EXPECT_FALSE(offered);
        EXPECT_EQ(code, (qel::srcwin::ColorPair{colors.m_ColorCovNone, colors.m_BkColorCovNone}));
        EXPECT_EQ(none, (qel::srcwin::ColorPair{colors.m_ColorCovUnkown, colors.m_BkColorCovUnkown}));
        model.coverageDisplay = false;
    }

    // The tip names the value of the word the mouse rests on.
    std::uint32_t counter = 0;
    ASSERT_EQ(LOAD_SymToVal(1, "counter", &counter), 1);
    poke(counter, {5, 0, 0, 0});
    view->OnVScroll(6, 0);  // to the top
    view->PrintCwatch(cell(*view, CSrcView::kColText, row(1)) + QPoint(5 * view->GetcxChar(), 0));
    // Type and value as the evaluator prints them.
    EXPECT_EQ(view->LastTip(), " (signed int) counter = 0x5 (5) ");

    // Edit > On, a line typed, saved to the file.
    ASSERT_TRUE(view->OnUpdateCommand(cmd::kEditOn).enabled);
    view->OnCommand(cmd::kEditOn);
    SourceEditCtrl* edit = view->EditCtrl();
    ASSERT_NE(edit, nullptr);
    edit->moveCursor(QTextCursor::Start);
    QTest::keyClicks(edit, "/* scene */");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(window->windowTitle().endsWith(" *")) << window->windowTitle().toStdString();
    EXPECT_TRUE(frame.grab().save(QString::fromStdString(artifact("source-view-edit.png").string())));
    view->OnCommand(cmd::kEditSave);
    EXPECT_FALSE(window->windowTitle().endsWith(" *"));
    std::stringstream saved;
    saved << std::ifstream(folder_.path() / "scene.c").rdbuf();
    EXPECT_EQ(saved.str().rfind("/* scene */\nint counter = 5;\n", 0), 0u) << saved.str().substr(0, 40);
    EXPECT_EQ(errors, 0);
    view->OnCommand(cmd::kEditOn);  // off again
    EXPECT_EQ(view->EditCtrl(), nullptr);
    window->close();
    writeStartupSymbol(coreFunctions(), "");
}

INSTANTIATE_TEST_SUITE_P(Links, SourceWindowScene, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
