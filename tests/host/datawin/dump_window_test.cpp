// The dump window against qelvarsim: opened by its command on a program's
// global, changed through Set, Fill and Move, refreshed at a stop, and
// taking drops of ranges, text and addresses.
#include "tests/host/datawin/memory_windows_fixture.h"

#include "host/datawin/dialogs/disp_address_dlg.h"
#include "host/datawin/dialogs/mem_data_dlg.h"
#include "host/datawin/dialogs/mem_move_dlg.h"
#include "host/datawin/dialogs/scroll_area_dlg.h"
#include "host/datawin/dump/dump_view.h"
#include "host/datawin/dump/dump_wnd.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/download/load_file.h"
#include "host/frame/dragdrop/drag_formats.h"
#include "host/frame/mainframe/main_frame.h"

#include "core/api/in1.h"
#include "core/api/load.h"
#include "platform/settings/private_profile.h"
#include "platform/ui/recording_ui_services.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QToolBar>

#include <fstream>

namespace qel::host::test {
namespace {

namespace dump_cmd = dump_command;

// Dialogs are answered by callbacks: each test hands over the lambda first and only then runs the
// command that shows the dialog, so the checks after the command see its finished result.
class DumpWindowTest : public MemoryWindowsTest {
protected:
    DumpWindowTest() : MemoryWindowsTest(600) {}
    // Opens a dump window through its command, the dialog answered.
    CDumpView* openAt(const QString& address, const QString& length) {
        // The address and length go into the dialog through open; the lambda only adds the check
        // that this dialog offers no Cancel button.
        return open<CDumpView>(41254, address, length, [](CDispAddressDlg& dialog) {
            EXPECT_FALSE(dialog.CancelButton()->isVisible());
        });
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        // Texts are kept in the order the boxes appeared, so comparing the whole vector with one
        // entry also proves that no other box was shown since the test began.
        for (const auto& call : ui_->callsOf(ui::UiCall::Kind::MessageBox)) texts.push_back(call.text);
        return texts;
    }
};

TEST_P(DumpWindowTest, ShowsChangesAndFollowsTheTarget) {
    CDumpView* view = openAt("counter", "Word");
    ASSERT_NE(view, nullptr);
    DumpViewModel& model = view->Model();
    // The top line starts at a multiple of 16: for a counter at 0x1234 the window would begin at
    // 0x1230.
    EXPECT_EQ(model.top(), counter_ & ~0xFu);
    EXPECT_EQ(model.Get_DispDxData_Len(), 2);
    EXPECT_GE(model.visibleLines(), 10);
    EXPECT_EQ(model.unitValue(counter_), 5u);
    EXPECT_TRUE(frame_->mdiArea()->activeSubWindow()->windowTitle().startsWith("Dump Window ["));
    // The tool bar follows the view.
    auto button = [&](std::uint32_t id) -> QAction* {
        // The buttons are found by the command number stored as the action's data. The result is
        // null when none matches, hence the assertion before the first use.
        for (QAction* action : static_cast<CVqbCoreWnd*>(frame_->mdiArea()->activeSubWindow())->ToolBar()->actions())
            if (action->data().toUInt() == id) return action;
        return nullptr;
    };
    ASSERT_NE(button(dump_cmd::kHex), nullptr);
    EXPECT_TRUE(button(dump_cmd::kHex)->isChecked());
    EXPECT_FALSE(button(dump_cmd::kSjis)->isEnabled());

    // Set, preset with the unit's value; the write comes back through 1009.
    model.setSelection(counter_, counter_ + 1);
    answerNext<CMemSetDlg>([](CMemSetDlg& dialog) {
        EXPECT_EQ(dialog.DataEdit()->text(), QString("0005"));
        dialog.DataEdit()->setText("1234");
    });
    view->OnCommand(dump_cmd::kSet);
    // The word 1234 is stored low byte first, so 34 comes before 12.
    EXPECT_EQ(peek(counter_, 2), (std::vector<std::uint8_t>{0x34, 0x12}));
    broadcast(1009);
    EXPECT_EQ(model.unitValue(counter_), 0x1234u);

    // Fill the next two words, then move the four bytes after them.
    model.setSelection(counter_ + 4, counter_ + 7);
    answerNext<CMemFillDlg>([](CMemFillDlg& dialog) { dialog.DataEdit()->setText("AB"); });
    view->OnCommand(dump_cmd::kFill);
    // The selection of four bytes holds two words. AB is widened to the word 00AB and written
    // twice, which gives AB 00 AB 00.
    EXPECT_EQ(peek(counter_ + 4, 4), (std::vector<std::uint8_t>{0xAB, 0, 0xAB, 0}));
    model.setSelection(counter_, counter_ + 3);
    // The target lies well behind both the four source bytes and the words just filled, so the
    // move overlaps neither. The drops further down take their source bytes from here again.
    const std::uint32_t destination = counter_ + 0x20;
    // The dialog presets the start of the selection as upper-case hex, so the expected text must
    // be built the same way; the destination typed in below is lower-case.
    const QString start = QString::number(counter_, 16).toUpper();
    answerNext<CMemMoveDlg>([destination, start](CMemMoveDlg& dialog) {
        EXPECT_EQ(dialog.StartBox()->currentText(), start);
        dialog.MoveBox()->setEditText(QString::number(destination, 16));
    });
    view->OnCommand(dump_cmd::kMove);
    EXPECT_EQ(peek(destination, 4), peek(counter_, 4));
    expectRefusal("");

    // The program runs and stops: the window reads what changed meanwhile.
    poke(counter_, {0x77, 0x66});
    ASSERT_EQ(IN1_Set_BP(kDuloSub), 1);
    ASSERT_EQ(IN1_Gb_exe(kDuloMain + 16), 1);
    ASSERT_TRUE(waitStopped());
    broadcast(1002);
    // The poke changed the target without telling the window. Its bytes 77 66 read as the word
    // 6677, and the model is asked only after the stop has been waited for and broadcast.
    EXPECT_EQ(model.unitValue(counter_), 0x6677u);

    // Two words dragged: their address, then their values.
    model.setSelection(counter_, counter_ + 3);
    EXPECT_EQ(model.DragText(), model.addressText(counter_) + ": 6677 0000");

    // A 3-byte range dropped on words: 1001, nothing written.
    const QRect unit = view->UnitRect(counter_ + 4);
    ASSERT_FALSE(unit.isEmpty());
    const std::vector<std::uint8_t> before = peek(counter_ + 4, 4);
    {
        QMimeData data;
        // Both ends of a range count: 0x20 to 0x22 is three bytes, which is not a whole number of
        // words, while 0x20 to 0x23 below is four and fits.
        Cache_GlobalData_Addr(&data, 5, counter_ + 0x20, counter_ + 0x22);
        // The confirmation is shown even for the range that is then refused, so an answer has to
        // be queued here too. DropTarget returns 1 in both cases, and only the memory and the
        // refusal tell them apart.
        ui_->queueAnswer(ui::Answer::Yes);
        EXPECT_EQ(view->DropTarget(&data, 1, unit.center()), 1);
    }
    EXPECT_EQ(peek(counter_ + 4, 4), before);
    EXPECT_EQ(messages(), std::vector<std::string>{"The content of the memory will be changed. Are you sure?"});
    expectRefusal("error 1001");
    // The expected refusal is removed so that the later check for none covers just the drops that
    // follow.
    refusals_.clear();
    // Four bytes move after Yes and are selected.
    {
        QMimeData data;
        Cache_GlobalData_Addr(&data, 5, counter_ + 0x20, counter_ + 0x23);
        ui_->queueAnswer(ui::Answer::Yes);
        EXPECT_EQ(view->DropTarget(&data, 1, unit.center()), 1);
    }
    EXPECT_EQ(peek(counter_ + 4, 4), peek(counter_ + 0x20, 4));
    EXPECT_EQ(model.selectionStart(), counter_ + 4);
    EXPECT_EQ(model.selectionEnd(), counter_ + 7);

    // A name dropped on the address column: C first, then the assembler.
    {
        QMimeData data;
        Cache_GlobalData_Text(&data, "dulo_sub");
        // One character in from the left lies within the address column, and two line heights plus
        // 2 pixels down lies just inside the third row.
        EXPECT_EQ(view->DropTarget(&data, 1, QPoint(view->CharWidth(), view->LineHeight() * 2 + 2)), 1);
    }
    EXPECT_EQ(model.highlighted(), kDuloSub);
    // The exact address is highlighted, but the top is rounded down to its line of 16 bytes.
    EXPECT_EQ(model.top(), kDuloSub & ~0xFu);
    EXPECT_EQ(settings::PrivateProfile(profile_).getString("OTHER", "EXPRESS"), "");
    expectRefusal("");
    // The drop moved the view to the subroutine. Going back to the counter matters for the end of
    // the test, which expects the counter's line in the stored view.
    ASSERT_EQ(view->ChangeViewAddress(counter_), 1);
    model.setSelection(counter_ + 4, counter_ + 7);
    QApplication::processEvents();
    frame_->mdiArea()->activeSubWindow()->grab().save(QString::fromStdString(artifact("dump-window.png").string()));

    // Closing keeps the window's view for the next one.
    frame_->mdiArea()->activeSubWindow()->close();
    QApplication::processEvents();
    const std::string stored = settings::PrivateProfile(profile_).getString("DumpWindow", "DumpWindowView");
    // The stored text begins with the top address in lower-case hex without padding, then a comma:
    // a top of 0x4A0 gives "4a0,".
    EXPECT_TRUE(stored.starts_with(QString::number(counter_ & ~0xFu, 16).toStdString() + ",")) << stored;
}

// A click in the byte area selects the byte and leaves the mouse free for
// every other window; a double click there opens the Set dialog.
TEST_P(DumpWindowTest, AClickLetsTheMouseGoAndADoubleClickSets) {
    CDumpView* view = openAt("counter", "Byte");
    ASSERT_NE(view, nullptr);
    const DumpViewModel& model = view->Model();
    const int offset = static_cast<int>(counter_ & 0xFu);
    // The column of the counter's byte is searched for instead of computed, starting behind the
    // address. The limit of 80 ends the search if no column shows that offset, and the assertion
    // then reports it.
    int column = kDumpAddressChars;
    while (column < 80 && model.unitOffset(column) != offset) ++column;
    ASSERT_LT(column, 80);
    // The line at top() is row 1, since row 0 lies above the data. The counter is in the top line
    // after opening, so the row is 1 here.
    const int row = static_cast<int>((counter_ - model.top()) / 16) + 1;
    // Half a character and half a line are added to hit the middle of the cell, away from the
    // borders to its neighbours.
    const QPoint at(column * view->CharWidth() + view->CharWidth() / 2, row * view->LineHeight() + view->LineHeight() / 2);
    click(view->viewport(), at);
    // A widget that kept the grab would go on receiving the mouse events meant for other windows.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(model.selectionStart(), counter_);
    EXPECT_EQ(dialogOfDoubleClick(view->viewport(), at), QStringLiteral("Set"));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_P(DumpWindowTest, ScrollAreaAndCommandsReshapeTheView) {
    CDumpView* view = openAt("1000", "Byte");
    ASSERT_NE(view, nullptr);
    DumpViewModel& model = view->Model();
    answerNext<CScrollAreaDlg>([](CScrollAreaDlg& dialog) {
        dialog.StartBox()->setEditText("1008");
        dialog.EndBox()->setEditText("10F0");
    });
    view->OnCommand(dump_cmd::kScrollArea);
    EXPECT_EQ(model.areaStart(), 0x1000u);
    // The area grows to whole lines: 1008 goes down to 1000 and 10F0 up to 10FF, which makes 0x100
    // bytes or 16 lines.
    EXPECT_EQ(model.areaEnd(), 0x10FFu);
    // Scrolling stays within the 16 lines, however many the window shows.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the model can be checked at once.
    QApplication::sendEvent(view, &end);
    // With 10 visible lines the top may be at most 0x1100 - 0xA0 = 0x1060; with 16 or more it has
    // to stay at 0x1000.
    const auto shown = std::min<std::uint32_t>(static_cast<std::uint32_t>(model.visibleLines()), 16);
    EXPECT_GE(model.top(), 0x1000u);
    EXPECT_LE(model.top() + shown * 16, 0x1100u);
    view->OnCommand(dump_cmd::kLword);
    view->OnCommand(dump_cmd::kDec);
    EXPECT_EQ(model.layout().lineWidth, 76);
    const std::unique_ptr<QMenu> menu = view->ContextMenu();
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) texts << action->text();
    EXPECT_EQ(texts, (QStringList{"&Set...", "&Fill...", "&Move...", "&Byte", "&Word", "&Lword", "Radi&x", "&Refresh",
                                  "&Scroll Area...", "&Font..."}));
    QApplication::processEvents();
    frame_->mdiArea()->activeSubWindow()->grab().save(
        QString::fromStdString(artifact("dump-window-lword-dec.png").string()));
}

// Opened before the program is loaded, a dump or memory window names its
// address; once the program is loaded, the symbol there, though the window
// did not move, and also while it is minimised.
TEST_P(DumpWindowTest, AWindowOpenedBeforeTheLoadNamesItsSymbolOnceTheProgramIsLoaded) {
    const auto program = buildDuloProgram(folder_.path() / "again");
    ASSERT_TRUE(program);
    const struct {
        const char* name;
        std::uint32_t command;
        const char* title;
        bool minimised;
    } cases[] = {
        {"the memory window", 41253, "Memory Window", false},
        {"the dump window minimised", 41254, "Dump Window", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass starts without a loaded program, since the pass before ended with one and its
        // symbols would already be in the first title.
        ASSERT_EQ(LOAD_Inval(), 1);
        // The chosen address belongs to the model classes and not to one window, so it is cleared
        // for both before each case opens its own.
        MemoryViewModel::ForgetChosenAddress();
        DumpViewModel::ForgetChosenAddress();
        answerNext<CDispAddressDlg>([this](CDispAddressDlg& dialog) {
            dialog.AddressBox()->setEditText(QString::number(counter_, 16));
        });
        ASSERT_TRUE(frame_->router().run(c.command));
        QApplication::processEvents();
        auto* window = frame_->mdiArea()->activeSubWindow();
        ASSERT_NE(window, nullptr);
        const QString before = window->windowTitle();
        EXPECT_TRUE(before.startsWith(QStringLiteral("%1 [").arg(c.title))) << before.toStdString();
        if (c.minimised) window->showMinimized();
        QApplication::processEvents();
        ASSERT_EQ(Utility::LoadFile(program->string().c_str(), 4), 1);
        broadcast(1010);
        QApplication::processEvents();
        // The dump window names the start of its top line and the memory window the exact address:
        // for 0x414 that is 0x410 and 0x414.
        const std::uint32_t top = counter_ & (c.command == 41254 ? ~0xFu : ~0u);
        const char* name = LOAD_ValToSym(0, top);
        // Without a symbol the comparison below would prove nothing, and a null name must not
        // reach the string concatenation.
        ASSERT_TRUE(name && *name) << "no symbol at " << std::hex << top << ": the case shows nothing";
        EXPECT_EQ(window->windowTitle().toStdString(), std::string(c.title) + " [" + name + "]");
        EXPECT_NE(window->windowTitle(), before);
        // The window is closed and the events are run before the next case, which takes whatever
        // window is active as its own.
        window->close();
        QApplication::processEvents();
    }
}

// Parameterised tests run only through an instantiation; this one runs every test of the suite
// over the shared memory link.
INSTANTIATE_TEST_SUITE_P(Links, DumpWindowTest, ::testing::Values(qel::test::Link::SharedMemory),
                         qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
