// The memory window against qelvarsim: opened by its command on a program's
// global, register marks from the pointer registers, following one of them
// from stop to stop, Set through its dialog, and a range dragged from a
// dump window moved after the question.
#include "tests/host/datawin/system_language_guard.h"
#include "tests/host/datawin/memory_windows_fixture.h"

#include "host/datawin/dialogs/disp_address_dlg.h"
#include "host/datawin/dialogs/mem_data_dlg.h"
#include "host/datawin/dump/dump_view.h"
#include "host/datawin/dump/dump_wnd.h"
#include "host/datawin/memory/mem_wnd.h"
#include "host/datawin/memory/memwin_core_view.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/prompt_port.h"
#include "host/frame/views/font_description.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/download/load_file.h"
#include "host/frame/dragdrop/drag_formats.h"
#include "host/frame/mainframe/main_frame.h"

#include "core/api/in1.h"
#include "core/api/load.h"
#include "platform/settings/private_profile.h"
#include "platform/ui/recording_ui_services.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <fstream>

namespace qel::host::test {
namespace {

namespace memory_cmd = memory_command;

class MemoryWindowTest : public MemoryWindowsTest {
protected:
    MemoryWindowTest() : MemoryWindowsTest(640) {}
};

TEST_P(MemoryWindowTest, ShowsUnitsMarksRegistersAndFollowsOne) {
    auto* view = open<CMemwinCoreView>(41253, "counter", "Word");
    ASSERT_NE(view, nullptr);
    MemoryViewModel& model = view->Model();
    EXPECT_EQ(model.top(), counter_);
    EXPECT_EQ(model.unit(), 2);
    EXPECT_GE(model.linesShown(), 10);
    EXPECT_EQ(model.valueText(0), "0005");
    ASSERT_EQ(model.registerRows(), 4);

    // Two pointer registers at one unit: one arrow, both names.
    const std::int32_t fb = IN1_Get_regtbl_no(0);
    const std::int32_t usp = IN1_Get_regtbl_no(2);
    ASSERT_EQ(IN1_Put_reg(fb, static_cast<std::int32_t>(counter_ + 4)), 1);
    ASSERT_EQ(IN1_Put_reg(usp, static_cast<std::int32_t>(counter_ + 4)), 1);
    broadcast(1002);
    EXPECT_EQ(model.valueText(2), "0000 <--- [" + model.registerName(0) + "][" + model.registerName(2) + "]");

    // Set through the dialog, preset with the unit's value.
    model.setSelection(counter_, counter_ + 1);
    answerNext<CMemSetDlg>([](CMemSetDlg& dialog) {
        EXPECT_EQ(dialog.DataEdit()->text(), QString("0005"));
        dialog.DataEdit()->setText("BEEF");
    });
    view->OnCommand(memory_cmd::kSet);
    EXPECT_EQ(peek(counter_, 2), (std::vector<std::uint8_t>{0xEF, 0xBE}));
    broadcast(1009);
    EXPECT_EQ(model.valueText(0), "BEEF");

    QApplication::processEvents();
    frame_->mdiArea()->activeSubWindow()->grab().save(QString::fromStdString(artifact("memory-window.png").string()));

    // Following FB: every stop moves the window to it.
    model.setFollow(true, 0);
    ASSERT_EQ(IN1_Put_reg(fb, static_cast<std::int32_t>(counter_ + 0x40)), 1);
    broadcast(1003);
    EXPECT_EQ(model.top(), counter_ + 0x40);
    QApplication::processEvents();
    EXPECT_TRUE(frame_->mdiArea()->activeSubWindow()->windowTitle().endsWith("<--- [" + QString::fromStdString(model.registerName(0)) + "]"));
    const auto texts = [view] {
        const std::unique_ptr<QMenu> menu = view->ContextMenu();
        QStringList shown;
        for (QAction* action : menu->actions()) shown << action->text();
        return shown;
    };
    EXPECT_TRUE(texts().contains("Re&gister"));
    // While the target runs there is no register to go to.
    broadcast(1001);
    EXPECT_FALSE(texts().contains("Re&gister"));
    expectRefusal("");
}

TEST_P(MemoryWindowTest, ARangeDraggedFromADumpWindowMovesAfterYes) {
    auto* dump = open<CDumpView>(41254, "counter", "Byte");
    ASSERT_NE(dump, nullptr);
    auto* memory = open<CMemwinCoreView>(41253, "counter+20", "Word");
    ASSERT_NE(memory, nullptr);
    poke(counter_, {1, 2, 3, 4});
    dump->Model().setSelection(counter_, counter_ + 3);
    QMimeData data;
    const auto [start, end] = dump->Model().orderedSelection();
    Cache_GlobalData_Addr(&data, 5, start, end);
    Cache_GlobalData_Text(&data, QString::fromStdString(dump->Model().DragText()));
    ui_->queueAnswer(ui::Answer::Yes);
    const QPoint row2(memory->BorderX() + 10, memory->LineHeight() * 2 + 2);
    EXPECT_EQ(memory->DropTarget(&data, 1, row2), 1);
    EXPECT_EQ(peek(counter_ + 0x22, 4), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(memory->Model().selectionStart(), counter_ + 0x22);
    EXPECT_EQ(memory->Model().valueText(1), "0201");
    // Three bytes on words: 1201, nothing moves.
    QMimeData three;
    Cache_GlobalData_Addr(&three, 5, counter_, counter_ + 2);
    ui_->queueAnswer(ui::Answer::Yes);
    EXPECT_EQ(memory->DropTarget(&three, 1, row2), 1);
    expectRefusal("error 1201");
    // The window keeps its view when it closes.
    frame_->mdiArea()->activeSubWindow()->close();
    QApplication::processEvents();
    const std::string stored = settings::PrivateProfile(profile_).getString("MemoryWindow", "MemoryWindowView");
    EXPECT_TRUE(stored.starts_with(QString::number(counter_ + 0x20, 16).toStdString() + ",")) << stored;
}

// A click on a data row selects it and leaves the mouse free for every
// other window; a double click there opens the Set dialog.
TEST_P(MemoryWindowTest, AClickLetsTheMouseGoAndADoubleClickSets) {
    auto* view = open<CMemwinCoreView>(41253, "counter", "Byte");
    ASSERT_NE(view, nullptr);
    // The third data row, not selected yet: the press starts a selection.
    const int row = 3;
    ASSERT_FALSE(view->Model().selected(view->Model().lineAddress(row - 1)));
    const QPoint at(view->AddressWidth() + view->CharWidth(), row * view->LineHeight() + view->LineHeight() / 2);
    click(view->viewport(), at);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_TRUE(view->Model().selected(view->Model().lineAddress(row - 1)));
    EXPECT_EQ(dialogOfDoubleClick(view->viewport(), at), QStringLiteral("Set"));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// The font the test chooses in answer to the font dialog.
class FontPrompt final : public PromptPort {
public:
    std::optional<FontChoice> chooseFont(const FontDescription&) override { return choice; }
    std::optional<FontChoice> choice;
};

// Until the person places the border, the label column is as wide as the
// longest name it shows needs in the font chosen, whatever its letters
// measure: no name is cut.
TEST_P(MemoryWindowTest, TheLabelColumnShowsTheLongestNameWholeWhateverTheFont) {
    const char* const names[] = {"event_log", "MMMWWWmmmwww", "ab"};
    for (std::uint32_t i = 0; i < std::size(names); ++i) ASSERT_EQ(LOAD_StorSym(0, names[i], 0x3001 + i), 1) << names[i];
    auto prompt = std::make_shared<FontPrompt>();
    vqbApp().SetPromptPort(prompt);
    auto* view = open<CMemwinCoreView>(41253, "3000", "Byte");
    ASSERT_NE(view, nullptr);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const struct {
        const char* name;
        QFont font;
        int points;
    } fonts[] = {
        {"the fixed font", fixed, 9}, {"the fixed font, large", fixed, 22},
        {"a proportional font", general, 9}, {"a proportional font, large", general, 22},
    };
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.name);
        QFont chosen = f.font;
        chosen.setPointSize(f.points);
        prompt->choice = FontChoice{descriptionFromFont(chosen), f.points * 10};
        const std::unique_ptr<QMenu> menu = view->ContextMenu();
        QAction* item = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("&Font...")) item = action;
        ASSERT_NE(item, nullptr) << "no Font... item";
        item->trigger();
        view->viewport()->repaint();
        const QFontMetrics drawn(fontFromDescription(descriptionFromFont(chosen)));
        for (const char* name : names)
            EXPECT_GE(view->BorderX() - view->AddressWidth(), drawn.horizontalAdvance(QStringLiteral(" %1").arg(name)))
                << name << " is cut";
    }
    vqbApp().SetPromptPort(nullptr);
}

TEST_P(MemoryWindowTest, TheBorderIsDraggedOnlyWithinItsLimits) {
    auto* view = open<CMemwinCoreView>(41253, "counter", "Byte");
    ASSERT_NE(view, nullptr);
    QWidget* client = view->viewport();
    const int title = view->LineHeight() / 2;
    const int lowest = view->AddressWidth() + 3;
    const int highest = client->width() - 3;
    ASSERT_GT(highest, lowest + 40);
    const auto send = [client](QEvent::Type type, int x, int y, Qt::MouseButtons buttons) {
        const QPointF at(x, y);
        QMouseEvent event(type, at, client->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(client, &event);
    };
    // Over the border on the title row the cursor splits; elsewhere it is the arrow.
    send(QEvent::MouseMove, view->BorderX(), title, Qt::NoButton);
    EXPECT_EQ(client->cursor().shape(), Qt::SplitHCursor);
    send(QEvent::MouseMove, view->BorderX() + 5, title, Qt::NoButton);
    EXPECT_EQ(client->cursor().shape(), Qt::ArrowCursor);
    struct Drag {
        int to;        // release x
        int expected;  // border x afterwards
    };
    const int start = view->BorderX();
    const Drag drags[] = {
        {0, lowest},                       // into the address cells
        {client->width() + 50, highest},   // past the right edge
        {highest - 1, highest},            // a move of one pixel keeps it
        {highest - 10, highest - 10},
        {start, start},
    };
    for (const Drag& drag : drags) {
        SCOPED_TRACE(drag.to);
        const int from = view->BorderX();
        send(QEvent::MouseButtonPress, from + 1, title, Qt::LeftButton);
        send(QEvent::MouseMove, drag.to, title, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, drag.to, title, Qt::NoButton);
        EXPECT_EQ(view->BorderX(), drag.expected);
    }
    // A press away from the border on the title row drags nothing.
    send(QEvent::MouseButtonPress, start + 20, title, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, lowest, title, Qt::NoButton);
    EXPECT_EQ(view->BorderX(), start);
}

TEST_P(MemoryWindowTest, AJapaneseSystemShowsShiftJisCharacters) {
    const SystemLanguageGuard japanese("ja_JP.UTF-8");
    // "あい日本" in Shift-JIS, first byte first as "KANJI" BIGENDIAN asks.
    poke(counter_, {0x82, 0xA0, 0x82, 0xA2, 0x93, 0xFA, 0x96, 0x7B});
    auto* view = open<CMemwinCoreView>(41253, "counter", "Byte");
    ASSERT_NE(view, nullptr);
    MemoryViewModel& model = view->Model();
    EXPECT_TRUE(view->UpdateCommand(memory_cmd::kSjis).enabled);
    view->OnCommand(memory_cmd::kSjis);
    EXPECT_EQ(model.unit(), 2);
    EXPECT_TRUE(view->UpdateCommand(memory_cmd::kSjis).checked);
    const QStringList expected{QString::fromUtf8("\xE3\x81\x82"), QString::fromUtf8("\xE3\x81\x84"),
                               QString::fromUtf8("\xE6\x97\xA5"), QString::fromUtf8("\xE6\x9C\xAC")};
    for (int line = 0; line < 4; ++line) EXPECT_EQ(view->ValueShown(line).left(1), expected[line]) << line;
    QApplication::processEvents();
    frame_->mdiArea()->activeSubWindow()->grab().save(QString::fromStdString(artifact("memory-window-sjis.png").string()));
    // Without a Japanese system there is no Shift-JIS display to choose.
    ::setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_FALSE(view->UpdateCommand(memory_cmd::kJis).enabled);
    expectRefusal("");
}

INSTANTIATE_TEST_SUITE_P(Links, MemoryWindowTest, ::testing::Values(qel::test::Link::SharedMemory),
                         qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
