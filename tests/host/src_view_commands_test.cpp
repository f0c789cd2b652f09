// The source view's commands, menus, mouse selection, drops and settings,
// offscreen, against the source-window tests' fake core.
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/prompt_port.h"
#include "host/frame/dragdrop/drag_formats.h"
#include "host/frame/idelink/ide_link.h"
#include "platform/module/module.h"
#include "host/srcwin/source_view_commands.h"
#include "host/srcwin/src_color_dlg.h"
#include "host/srcwin/src_view.h"
#include "host/srcwin/src_wnd.h"
#include "tests/host/idelink/partner_socket.h"
#include "tests/host/qt_application_fixture.h"
#include "tests/host/srcwin/fake_core_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QDialog>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fstream>

namespace {

namespace cmd = qel::srcwin::cmd;
using qel::srcwin::kDisasmMode;
using qel::srcwin::kMixMode;
using qel::srcwin::kSourceMode;
using qel::test::fakeCore;

// Separators become "-", so a test can count them and compare the order of a whole menu with a
// plain list.
QStringList texts(const QMenu& menu) {
    QStringList out;
    for (QAction* a : menu.actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Each test starts with a fresh fake core, a source file on disk and a shown view that already
// displays the file in source mode. The fake core is shared global state, so whatever a test
// writes to it takes effect on the view's next call.
class SrcViewCommandsTest : public qel::host::test::QtWidgetTest {
protected:
    void SetUp() override {
        QtWidgetTest::SetUp();
        qel::host::test::ensureQApplication();
        qel::test::resetFakeCore();
        const auto path = folder_.path() / "scene.c";
        std::ofstream out(path);
        out << "int counter;\nvoid tick(void) {\n  x = count_max + 1;\n  a.b = 2;\n}\n";
        // Five lines are written above and 55 here, so the file has 60 lines and can be scrolled
        // in a view 300 pixels high.
        for (int i = 6; i <= 60; ++i) out << "/* " << i << " */\n";
        // Closing flushes the text to disk before the view opens the file by its path.
        out.close();
        auto& core = fakeCore();
        core.fullPath = path.string();
        // The end addresses are inclusive: tick covers 16 bytes, which the loops below fill with
        // four instructions of 4 bytes, and table covers 128 bytes with 64 instructions of 2
        // bytes.
        core.objects = {{"tick", 0x100, 0x10F}, {"table", 0x200, 0x27F}};
        core.lineToAddr = {{3, 0x100}, {4, 0x104}};
        core.addrToLine = {{0x100, 3}, {0x104, 4}};
        for (std::uint32_t a = 0x100; a < 0x110; a += 4) core.instructionLength[a] = 4;
        for (std::uint32_t a = 0x200; a < 0x280; a += 2) core.instructionLength[a] = 2;
        core.pc = 0x100;
        view_ = std::make_unique<CSrcView>();
        // The view gets its core functions before it is asked for a source, because the path and
        // the line addresses come from them.
        view_->UseCore(core_);
        view_->resize(640, 300);
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
        ASSERT_EQ(view_->ChgViewSource("scene.c", 1), 1);
    }

    QPoint textPoint(int row, int column) {
        QRect cell;
        view_->GetRectColumn(CSrcView::kColText, row, &cell);
        // The middle of the character as drawn.
        const qel::host::TextGrid grid = view_->ScrolledGrid(CSrcView::kColText);
        // Half an advance moves the point from the left edge to the middle of the character, so
        // rounding cannot put it on the neighbour.
        return {int(grid.xOf(column) + grid.advance / 2), cell.center().y()};
    }

    qel::host::CoreFunctions core_ = qel::test::fakeCoreFunctions();
    // Declared after core_, so the view is destroyed first and its functions outlive it.
    std::unique_ptr<CSrcView> view_;
};

TEST_F(SrcViewCommandsTest, TheMenuLosesCoverageAndTheLineAssemblerOnceWhereTheTargetLacksThem) {
    std::unique_ptr<QMenu> menu(CSrcWnd::MakeWindowMenu());
    QMenu* option = menu->actions().value(0)->menu();
    ASSERT_NE(option, nullptr);
    const QStringList before = texts(*option);
    ASSERT_TRUE(before.contains("Co&verage"));
    // A service value of 0 tells the view that the target lacks it: 279 governs the coverage popup
    // and 1023 the line assembler.
    fakeCore().services[279] = 0;
    fakeCore().services[1023] = 0;
    // Trimming is repeated on the same menu on purpose. The later calls find the items already
    // gone and must not take a further item or separator.
    for (int i = 0; i < 3; ++i) CSrcWnd::TrimMenu(menu.get(), core_);
    const QStringList after = texts(*option);
    EXPECT_FALSE(after.contains("Co&verage"));
    EXPECT_FALSE(after.contains("Line &Assemble..."));
    // The separator before the coverage popup went, the one after it stays.
    EXPECT_EQ(after.count("-"), before.count("-") - 1);
    EXPECT_EQ(after.last(), "&Edit");
}

TEST_F(SrcViewCommandsTest, ModeAndLayoutCommandsFollowTheirStates) {
    view_->OnCommand(cmd::kDisasmMode);
    EXPECT_EQ(view_->Model().displayMode(), kDisasmMode);
    EXPECT_TRUE(view_->OnUpdateCommand(cmd::kDisasmMode).checked);
    // The line number column belongs to source text, so its command is disabled in disassembly.
    EXPECT_FALSE(view_->OnUpdateCommand(cmd::kLineArea).enabled);
    // The mode command steps on from the current mode, so the order of these calls matters.
    view_->OnCommand(cmd::kMode);  // disassembly -> source
    EXPECT_EQ(view_->Model().displayMode(), kSourceMode);
    view_->OnCommand(cmd::kMode);  // source -> mixed
    EXPECT_EQ(view_->Model().displayMode(), kMixMode);
    EXPECT_TRUE(view_->IsDisp(CSrcView::kColCode));
    view_->OnCommand(cmd::kCodeArea);
    EXPECT_FALSE(view_->IsDisp(CSrcView::kColCode));
    EXPECT_FALSE(view_->OnUpdateCommand(cmd::kCodeArea).checked);
    view_->OnCommand(cmd::kSourceMode);
    // The code column cannot be switched in source mode, so the command is disabled there as well
    // as unchecked.
    EXPECT_FALSE(view_->OnUpdateCommand(cmd::kCodeArea).enabled);
    // Source mode starts without addresses ([Program] LayoutSrc 1).
    EXPECT_FALSE(view_->IsDisp(CSrcView::kColAddress));
    view_->OnCommand(cmd::kAddressArea);
    EXPECT_TRUE(view_->IsDisp(CSrcView::kColAddress));
    EXPECT_TRUE(view_->OnUpdateCommand(cmd::kAddressArea).checked);
}

TEST_F(SrcViewCommandsTest, TheContextMenuOffersWhatTheModeAllows) {
    fakeCore().services[276] = 1;
    fakeCore().services[1023] = 1;
    struct Case {
        long mode;
        bool watchesEnabled;
        bool saveMix;
    };
    // C watches and the function jump are enabled in source mode only, and saving the mix is
    // offered in mixed mode only.
    const Case cases[] = {{kSourceMode, true, false}, {kMixMode, false, true}, {kDisasmMode, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Source mode needs no command because the fixture's view starts in it.
        if (c.mode == kMixMode) view_->OnCommand(cmd::kMixMode);
        if (c.mode == kDisasmMode) view_->OnCommand(cmd::kDisasmMode);
        ASSERT_EQ(view_->Model().displayMode(), c.mode);
        QMenu* menu = view_->ContextMenu(textPoint(2, 1));
        ASSERT_NE(menu, nullptr);
        const QStringList items = texts(*menu);
        EXPECT_TRUE(items.contains("Jump to function"));
        EXPECT_TRUE(items.contains("Line Assemble..."));
        // "Save Mix..." is expected as the last item, so comparing the last text covers both its
        // presence and its absence.
        EXPECT_EQ(items.last() == "Save Mix...", c.saveMix);
        for (QAction* a : menu->actions()) {
            if (a->text() == "Add C Watch..." || a->text() == "Jump to function") {
                EXPECT_EQ(a->isEnabled(), c.watchesEnabled) << a->text().toStdString();
            }
        }
        // The caller owns the menu that ContextMenu() returns and has to delete it.
        delete menu;
    }
    // Without C-level debugging the C items are not offered at all.
    fakeCore().services[276] = 0;
    QMenu* menu = view_->ContextMenu(textPoint(2, 1));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(texts(*menu).contains("Jump to function"));
    EXPECT_FALSE(texts(*menu).contains("Add C Watch..."));
    delete menu;
    QRect cell;
    view_->GetRectColumn(CSrcView::kColLine, 2, &cell);
    // The line number column has no context menu, and the result is null there.
    EXPECT_EQ(view_->ContextMenu(cell.center()), nullptr);
}

TEST_F(SrcViewCommandsTest, DraggingOverTextSelectsItAndCopyTakesIt) {
    view_->setFocus();
    // Line 3 "  x = count_max + 1;" is on row 3; from column 10 left to 4.
    QTest::mousePress(view_->viewport(), Qt::LeftButton, {}, textPoint(3, 10));
    QTest::mouseMove(view_->viewport(), textPoint(3, 4));
    QTest::mouseRelease(view_->viewport(), Qt::LeftButton, {}, textPoint(3, 4));
    EXPECT_EQ(view_->Model().selectionLine, 3);
    EXPECT_EQ(view_->Model().selectionColumn, 4);
    // The drag runs leftwards, so the selection starts at the release column 4 and ends before the
    // press column 10. These are the 6 characters in columns 4 to 9.
    EXPECT_EQ(view_->Model().selectionLength, 6);
    EXPECT_TRUE(view_->OnUpdateCommand(cmd::kCopy).enabled);
    view_->OnCommand(cmd::kCopy);
    EXPECT_EQ(QApplication::clipboard()->text(), "= coun");
    // A double click selects the word.
    QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, textPoint(3, 8));
    // Column 8 lies inside count_max, which starts at column 6 and has 9 characters; the
    // underscore counts as part of the word.
    EXPECT_EQ(view_->Model().selectionColumn, 6);
    EXPECT_EQ(view_->Model().selectionLength, 9);
    qel::host::test::saveScreenshot(*view_, "source-view-selection.png");
}

TEST_F(SrcViewCommandsTest, DroppedAddressesAndFunctionNamesAreShownOthersRefused) {
    // Address 0x204 lies in table, which has no source lines, so the view changes to disassembly
    // by itself.
    ASSERT_EQ(view_->ChgViewAddr(0x204), 1);
    ASSERT_EQ(view_->Model().displayMode(), kDisasmMode);
    QRect address;
    view_->GetRectColumn(CSrcView::kColAddress, 2, &address);
    QMimeData data;
    // The kind 2 is the one the address column accepts here. The drop below with kind 1 differs
    // only in kind and address, and 0x200 is a valid code address too.
    Cache_GlobalData_Addr(&data, 2, 0x240, 0x240);
    // The effect is asked for first, as during a drag, and the drop then gets the same value 1.
    EXPECT_EQ(view_->GetDropEffect(&data, 0, address.center()), 1u);
    EXPECT_EQ(view_->DropTarget(&data, 1, address.center()), 1);
    EXPECT_EQ(view_->Model().displayMode(), kDisasmMode);
    EXPECT_EQ(view_->Model().topAddress(), 0x240u);
    // The wrong kind of address, or the wrong column, is refused.
    QMimeData other;
    Cache_GlobalData_Addr(&other, 1, 0x200, 0x200);
    EXPECT_EQ(view_->DropTarget(&other, 1, address.center()), 0);
    // The data was accepted on the address column a moment ago, so this refusal comes from the
    // column alone.
    EXPECT_EQ(view_->DropTarget(&data, 1, textPoint(2, 1)), 0);
    // Text on the text column of source mode must name a function.
    ASSERT_EQ(view_->ChgViewSource("scene.c", 1), 1);
    QMimeData word;
    Cache_GlobalData_Text(&word, "nothing");
    // The fake core knows only tick and table, so this word names no function and the view stays
    // in source mode.
    EXPECT_EQ(view_->DropTarget(&word, 1, textPoint(2, 1)), 0);
    EXPECT_EQ(view_->Model().displayMode(), kSourceMode);
}

TEST_F(SrcViewCommandsTest, ColourResetThenCancelKeepsTheColours) {
    const auto before = qel::srcwin::SourceViewColors::shared().values();
    // The command below runs a modal dialog and does not return until it closes. The timer has to
    // be set first, so that its function runs inside the dialog's event loop.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CSrcColorDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The dialog's buttons carry their control number as the object name, which is how the
        // reset button is found.
        dialog->findChild<QPushButton*>(QString::number(CSrcColorDlg::kResetId))->click();
        // The reset is visible in the dialog's own copy of the colours at once, while the shared
        // colours would change only on acceptance.
        EXPECT_EQ(dialog->m_BkColorPC, 0x00FFFFu);
        qel::host::test::saveScreenshot(*dialog, "source-color-dialog.png");
        dialog->reject();
    });
    view_->OnCommand(cmd::kColor);
    EXPECT_EQ(qel::srcwin::SourceViewColors::shared().values(), before);
}

TEST_F(SrcViewCommandsTest, SettingsWrittenAreReadBackByTheNextWindow) {
    // Setting the model's top line does not move the scroll bar, so SetVScrollBar() brings the two
    // into step before the state is saved.
    view_->Model().setTopLine(12);
    view_->SetVScrollBar();
    // Hides the line number column, which gives the saved layout a value that differs from the
    // shown one.
    view_->OnCommand(cmd::kLineArea);
    ASSERT_EQ(view_->SaveInformation("SrcWindow", "SrcWindow"), 1);
    EXPECT_EQ(profileValue("SrcWindow", "SrcWindowFile"), fakeCore().fullPath);
    // A second view that never opened the file, so all it shows has to come from the profile.
    CSrcView next;
    next.UseCore(core_);
    ASSERT_EQ(next.LoadInformation("SrcWindow", "SrcWindow"), 1);
    EXPECT_EQ(next.Model().displayMode(), kSourceMode);
    EXPECT_EQ(next.Model().topLine(), 12);
    EXPECT_EQ(next.Model().file().GetFilePath(), fakeCore().fullPath);
    EXPECT_FALSE(next.IsDisp(CSrcView::kColLine));
    // A saved file that is gone gives the restore failure result.
    std::filesystem::remove(fakeCore().fullPath);
    // Set to 0 so that the result below differs from the 1 of a successful restore.
    next.m_nRestoreFailure = 0;
    EXPECT_EQ(next.LoadInformation("SrcWindow", "SrcWindow"), 0);
}

TEST_F(SrcViewCommandsTest, TheTipShowsTheValueOfTheWordUnderTheMouse) {
    fakeCore().services[276] = 1;
    // The fake holds type and value under the variable's name, and the tip puts them together as
    // type, name and value with a blank at each end.
    fakeCore().variables = {{"counter", {"int", "5"}}};
    // Line 1 "int counter;" on row 1, column 6 inside "counter".
    view_->PrintCwatch(textPoint(1, 6));
    EXPECT_EQ(view_->LastTip(), " (int) counter = 5 ");
    // Without C-level debugging, or on no word, nothing.
    fakeCore().services[276] = 0;
    view_->PrintCwatch(textPoint(1, 6));
    EXPECT_EQ(view_->LastTip(), "");
}

TEST_F(SrcViewCommandsTest, TheViewChoiceRunsTheCommandChosen) {
    ASSERT_EQ(view_->ChgViewAddr(0x240), 1);
    ASSERT_EQ(view_->Model().displayMode(), kDisasmMode);
    // The program counter moves after the view has been placed, so 0x104 in the model shows that
    // the command asks the core again and does not reuse 0x100.
    fakeCore().pc = 0x104;
    // Set before the command for the same reason as in the colour test: the choice dialog is modal
    // and blocks until it is done.
    QTimer::singleShot(0, [] {
        QDialog* dialog = QApplication::activeModalWidget() ? qobject_cast<QDialog*>(QApplication::activeModalWidget())
                                                            : nullptr;
        ASSERT_NE(dialog, nullptr);
        dialog->done(102);  // Program Counter
    });
    view_->OnCommand(cmd::kView);
    EXPECT_EQ(view_->Model().pc(), 0x104u);
    EXPECT_EQ(view_->Model().topAddress(), 0x104u);
}

TEST_F(SrcViewCommandsTest, OpenWithZatAsksTheEnvironmentAtTheLineAndSaysWhenNobodyListens) {
    using qel::host::idelink::ideLink;
    using qel::host::idelink::IdeLink;
    // Gives 1 for an enabled item, 0 for a disabled one and -1 for one that is not in the menu.
    const auto menuHas = [this](const char* text) {
        std::unique_ptr<QMenu> menu(view_->ContextMenu(textPoint(2, 1)));
        for (QAction* a : menu->actions())
            if (a->text() == text) return a->isEnabled() ? 1 : 0;
        return -1;
    };
    // Without a partner on the command line the item is not offered.
    ideLink() = IdeLink{};
    EXPECT_EQ(menuHas("Open with ZAT"), -1);

    const auto socket = folder_.path() / "ide";
    ideLink().ParseCommandLine(("-zim=" + socket.string()).c_str());
    EXPECT_EQ(menuHas("Open with ZAT"), 0);  // nobody listens yet
    int shown = 0;
    view_->SetErrorDisplay([&shown] { ++shown; });
    view_->OnCommand(cmd::kOpenWithZat);
    EXPECT_EQ(shown, 0);  // a disabled command does nothing
    // Called directly, past the check that kept the disabled command from running, so the missing
    // partner now leads to an error.
    view_->OnOptionOpenWithZat();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(fakeCore().errorId, 207u);

    {
        qel::host::idelink::test::Partner partner(socket);
        EXPECT_EQ(menuHas("Open with ZAT"), 1);
        struct Case {
            long mode;
            std::uint32_t selected;
            std::uint32_t line;
        };
        // Source mode: the selection line; mixed mode: the selected
        // address's line; an address without one: line 1.
        for (const Case& c : {Case{kSourceMode, 0, 3}, Case{kMixMode, 0x104, 4}, Case{kMixMode, 0x200, 1}}) {
            SCOPED_TRACE(c.line);
            if (c.mode == kSourceMode) {
                view_->Model().BeginSelection(3, 2);
                view_->Model().EndSelection();
            } else {
                view_->OnCommand(cmd::kMixMode);
                view_->Model().selectedAddress = c.selected;
            }
            view_->OnCommand(cmd::kOpenWithZat);
            const std::string expected = "-f=" + fakeCore().fullPath + " -fl=" + std::to_string(c.line);
            const std::string received = partner.receive();
            // The text starts after 8 bytes. The length is checked first because substr throws
            // when its start lies beyond the end of the string.
            ASSERT_GT(received.size(), 8u);
            // One byte more than the text is compared, so the terminating null has to be sent as
            // well.
            EXPECT_EQ(received.substr(8, expected.size() + 1), expected + std::string(1, '\0'));
        }
        view_->OnCommand(cmd::kDisasmMode);
        EXPECT_FALSE(view_->OnUpdateCommand(cmd::kOpenWithZat).enabled);
    }
    // The count is still 1 from the direct call, so no request with a listening partner raised an
    // error.
    EXPECT_EQ(shown, 1);
    ideLink() = IdeLink{};
}

TEST_F(SrcViewCommandsTest, TheRightButtonOnTheBreakColumnOffersTheHardwareEvents) {
    QRect code;
    view_->GetRectColumn(CSrcView::kColBreak, 3, &code);  // line 3, at 0x100
    QRect none;
    view_->GetRectColumn(CSrcView::kColBreak, 1, &none);  // line 1, no code
    auto& core = fakeCore();
    // Service 1027 gives the number of hardware events, here three, numbered from 0.
    core.services[1027] = 3;
    // Without the event library nothing is offered, but the address is kept.
    CSrcView::m_dwHWEventAddress = 0;
    EXPECT_EQ(view_->HardwareEventMenu(code.center()), nullptr);
    EXPECT_EQ(CSrcView::m_dwHWEventAddress, 0x100u);

    auto library = qel::module::Module::load(QEL_HOST_STUB_HW_EVENT);
    ASSERT_NE(library.handle(), nullptr);
    vqbApp().SetHWEventDllInstance(library.handle());
    struct Case {
        std::int32_t events;
        int setBreak;
        QStringList items;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> sets;  // event, address
    };
    // A menu is built only when there is a choice to make. With one event, or with a hardware
    // break already set, event 0 is used directly and no menu comes back.
    const Case cases[] = {
        {3, 0, {"Event 0", "Event 1", "Event 2"}, {}},
        {1, 0, {}, {{0, 0x100}}},  // one event is set at once
        {3, 1, {}, {{0, 0x100}}},  // so is one where a hardware break is set
        {0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events);
        core.services[1027] = c.events;
        core.hardwareBreak = c.setBreak;
        // The list collects across calls and has to be emptied, or a case would see the sets of
        // the one before.
        core.hardwareSets.clear();
        std::unique_ptr<QMenu> menu(view_->HardwareEventMenu(code.center()));
        EXPECT_EQ(core.hardwareSets, c.sets);
        EXPECT_EQ(menu != nullptr, !c.items.isEmpty());
        if (!menu) continue;
        EXPECT_EQ(texts(*menu), c.items);
        for (QAction* a : menu->actions()) EXPECT_EQ(a->isChecked(), a->text() == "Event 1");
    }
    // A row without code has no events.
    core.services[1027] = 3;
    core.hardwareBreak = 0;
    EXPECT_EQ(view_->HardwareEventMenu(none.center()), nullptr);

    // The real button: the menu opens at the press, its item sets its event
    // at the row's address.
    core.hardwareSets.clear();
    QTest::mouseClick(view_->viewport(), Qt::RightButton, {}, code.center());
    // The click returns while the menu is still open, so it can be picked up here as the active
    // popup.
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    qel::host::test::saveScreenshot(*popup, "source-view-hardware-events.png");
    // The third item stands for event 2, and the set recorded below pairs it with the 0x100 of the
    // pressed row.
    popup->actions().value(2)->trigger();
    popup->close();
    EXPECT_EQ(core.hardwareSets, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{2, 0x100}}));
    // A failed set shows the core's error.
    int shown = 0;
    view_->SetErrorDisplay([&shown] { ++shown; });
    core.hardwareSetFails = true;
    // The events' commands are numbered in a row from kFirstHardwareEvent, so this one asks for
    // event 1. It uses the address kept from the last press.
    view_->OnCommand(qel::srcwin::cmd::kFirstHardwareEvent + 1);
    EXPECT_EQ(shown, 1);
    // The application keeps only the handle, so it is taken back before library goes out of scope.
    vqbApp().SetHWEventDllInstance(nullptr);
}

}  // namespace
