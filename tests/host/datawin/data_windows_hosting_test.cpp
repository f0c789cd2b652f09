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

class DataWindowsHostingTest : public FrameTargetTest {};

TEST_P(DataWindowsHostingTest, TheWindowCommandsOpenOneWindowOfEachKind) {
    coreFunctions().EXP_Init();
    const auto built = buildDuloProgram(folder_.path() / "dulo");
    if (!built) GTEST_SKIP() << "gcc -m32 is not usable here";
    const auto profile = folder_.path() / "qelvar.ini";
    std::ofstream(profile) << "[OTHER]\nFMT=3\nOMF=15\n";
    vqbApp().SetProfileFile(profile);
    ASSERT_TRUE(connect({}));
    ASSERT_EQ(IN1_Put_reg(17, 0x4000), 1);
    ASSERT_EQ(Utility::LoadFile(built->string().c_str(), 4), 1);

    vqbApp().CreateWindowTemplates();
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
    for (QMdiSubWindow* window : area.subWindowList()) delete window;
    frame.reset();
    vqbApp().SetProfileFile({});
    LOAD_Inval();
    LOAD_Init();
}

INSTANTIATE_TEST_SUITE_P(Links, DataWindowsHostingTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
