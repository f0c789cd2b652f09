// The ASM watch and call stack windows opened by their commands in the main
// window, over a connected target and a downloaded program: one window of
// each kind, its "&Option" menu fitted to the target, another window's add
// request, and the automatic watch-point file written when it closes.
#include "tests/host/frame/dulo_program_fixture.h"
#include "tests/host/frame/frame_target_fixture.h"

#include "host/datawin/asmwatch/add_asm_watch.h"
#include "host/datawin/asmwatch/watch_view.h"
#include "host/datawin/asmwatch/watch_wnd.h"
#include "host/datawin/callstack/call_stack_view.h"
#include "host/datawin/callstack/call_stack_wnd.h"
#include "host/datawin/dialogs/add_watch_dlg.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/download/load_file.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/srcwin/src_view.h"
#include "host/srcwin/src_wnd.h"

#include "core/api/in1.h"
#include "core/api/load.h"
#include "platform/settings/private_profile.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

#include <fstream>

namespace qel::host::test {
namespace {

QStringList itemTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) texts << action->text();
    return texts;
}

QMenu* popup(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->menu() && action->text() == text) return action->menu();
    return nullptr;
}

class DataWindowsHostingTest : public FrameTargetTest {
protected:
    // Connected, the Dulo program downloaded, the templates made; false
    // (with the failure recorded, or nothing when gcc -m32 cannot build it)
    // when the program is not there.
    bool loadProgram() {
        coreFunctions().EXP_Init();
        const auto built = buildDuloProgram(folder_.path() / "dulo");
        if (!built) return false;
        profile_ = folder_.path() / "qelvar.ini";
        std::ofstream(profile_) << "[OTHER]\nFMT=3\nOMF=15\n";
        vqbApp().SetProfileFile(profile_);
        if (!connect({})) {
            ADD_FAILURE() << "the target was not reached";
            return false;
        }
        if (IN1_Put_reg(17, 0x4000) != 1 || Utility::LoadFile(built->string().c_str(), 4) != 1) {
            ADD_FAILURE() << "the program was not downloaded";
            return false;
        }
        vqbApp().CreateWindowTemplates();
        return true;
    }
    void closeAll(std::unique_ptr<CMainFrame>& frame) {
        for (QMdiSubWindow* window : frame->mdiArea()->subWindowList()) delete window;
        frame.reset();
        vqbApp().SetProfileFile({});
        LOAD_Inval();
        LOAD_Init();
    }

    std::filesystem::path profile_;
};

TEST_P(DataWindowsHostingTest, TheWindowCommandsOpenOneWindowOfEachKind) {
    if (!loadProgram()) {
        ASSERT_FALSE(HasFailure());
        FAIL() << "gcc -m32 is not usable here";
    }
    const auto& profile = profile_;
    auto frame = std::make_unique<CMainFrame>();
    std::uint32_t now = 0;
    frame->setClock([&now] { return now; });
    frame->resize(900, 560);
    frame->show();
    QMdiArea& area = *frame->mdiArea();

    ASSERT_TRUE(frame->router().run(41256));
    ASSERT_EQ(area.subWindowList().size(), 1);
    auto* watchFrame = qobject_cast<CWatchWnd*>(area.activeSubWindow());
    ASSERT_NE(watchFrame, nullptr);
    EXPECT_EQ(watchFrame->windowTitle(), QString("ASM Watch Window"));
    EXPECT_EQ(watchFrame->GetWinID(), 41256);
    ASSERT_NE(CWatchView::Current(), nullptr);
    // Laid out at its size, so that rows are visible.
    QApplication::processEvents();
    EXPECT_GE(CWatchView::Current()->Model().visibleRows(), 10);
    frame->router().run(41256);
    EXPECT_EQ(area.subWindowList().size(), 1);

    // This target offers sampling but no area, colour or clearing; the
    // toggle keeps only its key.
    QMenu* option = CWatchWnd::WindowMenu()->actions().front()->menu();
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(itemTexts(popup(option, "&RAM Monitor")), QStringList({"&Sampling Period..."}));
    EXPECT_EQ(itemTexts(popup(option, "Radi&x")), QStringList({"&Bin", "&Dec", "&Hex"}));

    // Another window's request: the add dialog preset with its text.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CAddWatchDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->AddressBox()->currentText(), QString("counter"));
        dialog->SizeBox()->setCurrentIndex(dialog->SizeBox()->findText("Word"));
        dialog->accept();
    });
    auto button = [&](std::uint32_t id) -> QAction* {
        for (QAction* action : watchFrame->ToolBar()->actions())
            if (action->data().toUInt() == id) return action;
        return nullptr;
    };
    ASSERT_NE(button(asm_watch_command::kDelete), nullptr);
    EXPECT_FALSE(button(asm_watch_command::kDelete)->isEnabled());
    AddAsmWatch("counter");
    ASSERT_EQ(CWatchView::Current()->Model().entryCount(), 1);
    // The cursor stands on the new entry: the buttons follow.
    EXPECT_TRUE(button(asm_watch_command::kDelete)->isEnabled());
    EXPECT_TRUE(button(asm_watch_command::kHex)->isChecked());
    EXPECT_EQ(CWatchView::Current()->Model().row(0).point.valueText, "0005");

    // While the program runs, the main window's clock paces the RAM
    // monitor's samples of the counter.
    std::uint32_t counter = 0;
    ASSERT_EQ(LOAD_SymToVal(1, "counter", &counter), 1);
    ASSERT_EQ(IN1_Set_rram_area(counter & ~0xFu), 1);
    CVqbDoc& document = *vqbApp().GetDocument();
    document.UpdateAllViews(nullptr, 1026);
    std::vector<QList<int>> sampled;
    QObject::connect(CWatchView::Current(), &CWatchView::DataCellsSampled,
                     [&](const QList<int>& rows) { sampled.push_back(rows); });
    ASSERT_EQ(IN1_Go_exe(kDuloMain), 1);
    document.UpdateAllViews(nullptr, 1001);
    now = 999;
    document.UpdateAllViews(nullptr, 1204);
    EXPECT_TRUE(sampled.empty());
    now = 1000;
    document.UpdateAllViews(nullptr, 1204);
    ASSERT_EQ(sampled.size(), 1u);
    EXPECT_EQ(sampled[0], QList<int>{0});
    ASSERT_EQ(IN1_Stop_exe(), 1);
    ASSERT_TRUE(waitStopped());
    document.UpdateAllViews(nullptr, 1002);

    ASSERT_TRUE(frame->router().run(41261));
    ASSERT_EQ(area.subWindowList().size(), 2);
    auto* stackFrame = qobject_cast<CCallStackWnd*>(area.activeSubWindow());
    ASSERT_NE(stackFrame, nullptr);
    EXPECT_EQ(stackFrame->windowTitle(), QString("Call Stack Window"));
    ASSERT_NE(CCallStackView::Current(), nullptr);
    EXPECT_GE(CCallStackView::Current()->GetCount(), 1);

    frame->grab().save(QString::fromStdString(artifact("data-windows-opened.png").string()));
    area.tileSubWindows();
    frame->grab().save(QString::fromStdString(artifact("data-windows-in-main-frame.png").string()));

    // Closing the watch window keeps its entries with the program.
    watchFrame->close();
    delete watchFrame;
    EXPECT_EQ(CWatchView::Current(), nullptr);
    const std::string cwp = (folder_.path() / "dulo" / "prog.cwp").string();
    EXPECT_EQ(settings::PrivateProfile(cwp).getString("WatchPoint", "wp000"), "MEM WORD_ HEX counter");
    // And its layout and colours with the kind's settings.
    const settings::PrivateProfile kept(profile);
    EXPECT_EQ(kept.getString("WatchWindow", "WatchWindowExpSize"), "16");
    EXPECT_EQ(kept.getString("WatchWindow", "WatchWindowColor"), "0,ff00,0,ff,0, ffffff");
    closeAll(frame);
}

TEST_P(DataWindowsHostingTest, NewWindowShowsTheChosenFrameInANewSourceWindow) {
    if (!loadProgram()) {
        ASSERT_FALSE(HasFailure());
        FAIL() << "gcc -m32 is not usable here";
    }
    ASSERT_EQ(IN1_Put_PC(kDuloSub), 1);
    auto frame = std::make_unique<CMainFrame>();
    frame->resize(900, 560);
    frame->show();
    QMdiArea& area = *frame->mdiArea();
    // A program window is a source view too, but never the one shown in.
    ASSERT_TRUE(frame->router().run(41250));
    ASSERT_TRUE(frame->router().run(41261));
    CCallStackView* stack = CCallStackView::Current();
    ASSERT_NE(stack, nullptr);
    ASSERT_GE(stack->GetCount(), 1);
    // The innermost frame: the program counter's line.
    const std::uint32_t chosen = stack->GetItemData(0);
    ASSERT_EQ(area.subWindowList().size(), 2);
    // The program counter moves on where the list does not see it: a new
    // source window would show it, the chosen line's address must win.
    ASSERT_EQ(IN1_Put_PC(kDuloMain), 1);
    ASSERT_NE(chosen, kDuloMain);

    stack->SetCurSel(0);
    ASSERT_TRUE(stack->Enabled(CCallStackView::kCmdNewWindow));
    stack->OnCommand(CCallStackView::kCmdNewWindow);
    ASSERT_EQ(area.subWindowList().size(), 3);
    auto* sourceFrame = qobject_cast<CSrcWnd*>(area.activeSubWindow());
    ASSERT_NE(sourceFrame, nullptr);
    EXPECT_EQ(qobject_cast<CPrgWnd*>(sourceFrame), nullptr);
    CSrcView* source = CSrcView::Active();
    ASSERT_NE(source, nullptr);
    QApplication::processEvents();
    std::uint32_t first = 0;
    ASSERT_TRUE(source->RowAddress(1, &first));
    EXPECT_EQ(first, chosen);
    area.tileSubWindows();
    frame->grab().save(QString::fromStdString(artifact("call-stack-new-window.png").string()));

    closeAll(frame);
}

INSTANTIATE_TEST_SUITE_P(Links, DataWindowsHostingTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
