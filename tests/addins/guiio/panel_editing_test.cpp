// Editing a panel in its window: copy and paste cascading, Tab, the arrow
// keys and Delete in the selection mode, the delete and copy modes, a band
// that selects, a click without a drag in each make mode, and the dialogs
// of a text and an LED opened by a double click; a text's font through a
// real file and the Set Text font dialog.
#include "tests/host/frame/frame_target_fixture.h"
#include "tests/host/frame/qt_input.h"

#include "addins/guiio/dialogs/indicator_dlg.h"
#include "addins/guiio/dialogs/set_text_dlg.h"
#include "addins/guiio/library/guiio_core.h"
#include "addins/guiio/library/guiio_exports.h"
#include "addins/guiio/library/panel_ports.h"
#include "addins/guiio/view/gin_view.h"
#include "addins/guiio/view/gout_view.h"
#include "addins/guiio/view/panel_text_control.h"
#include "addins/guiio/window/panel_menus.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/qt_prompt_port.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/views/fixed_font.h"
#include "host/frame/views/font_description.h"
#include "tests/support/file_contents.h"
#include "tests/support/font_advances.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QFontInfo>
#include <QListView>
#include <QPushButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTimer>
#include <QTest>

#include <fstream>

namespace qel::host::test {
namespace {

using namespace qel::guiio;

// Rectangles in list order, newest item first, so a comparison also checks where a paste was
// inserted.
template <class Item>
std::vector<PanelRect> rects(const PanelModel<Item>& model) {
    std::vector<PanelRect> out;
    for (const Item& item : model.items()) out.push_back(item.rect);
    return out;
}

// Runs each test against a connected target with a real main frame. The profile points the default
// save path at the test's own folder, and error messages are recorded by number instead of being
// shown.
class GuiPanelEditingTest : public FrameTargetTest {
protected:
    void SetUp() override {
        FrameTargetTest::SetUp();
        // A skip in the base class only ends the base SetUp, so it has to be checked here before
        // anything else is built.
        if (IsSkipped()) return;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before SetProfileFile names it. The save path makes folder_ the place where the
        // automatic panel files are read and written.
        std::ofstream(folder_.path() / "qelvar.ini") << "[Other]\nDefaultSavePath=" << folder_.path().string() << "\n";
        vqbApp().SetProfileFile(folder_.path() / "qelvar.ini");
        resetCoreBinding();
        // Each error number is appended to shown_, so a test can check that the expected error
        // came up or that none did. Nothing waits for a person to answer.
        panelPorts().showError = [this](std::int32_t number, const std::string&) {
            shown_.push_back(number);
            return 0;
        };
        // A failed connection leaves SetUp here, with main_ still null.
        ASSERT_TRUE(connect({}));
        main_ = std::make_unique<CMainFrame>();
        main_->resize(900, 600);
        main_->show();
    }
    void TearDown() override {
        // The frame goes first: closing a panel window writes its automatic file, which has to
        // happen while the ports and the core binding are still in place. After a skipped SetUp
        // main_ is null and this does nothing.
        main_.reset();
        restoreHostPorts();
        resetCoreBinding();
        FrameTargetTest::TearDown();
    }
    // Gives the panel's window a fixed size, so that the canvas has room for the coordinates the
    // tests click, the farthest being (400, 300). The pending events are then processed so the new
    // layout holds before the first click.
    void sizeFrame() {
        if (QMdiSubWindow* frame = main_->mdiArea()->activeSubWindow()) frame->resize(520, 360);
        QApplication::processEvents();
    }
    // Error numbers in the order they were raised.
    std::vector<std::int32_t> shown_;
    std::unique_ptr<CMainFrame> main_;
};

TEST_P(GuiPanelEditingTest, CopyPasteKeysAndModesOfTheInputPanel) {
    ASSERT_EQ(InitializeGuiInputWindow(), 1);
    ASSERT_EQ(CreateGuiInputWindow(41900), 1);
    sizeFrame();
    CGinView* view = CGinView::Current();
    ASSERT_NE(view, nullptr);
    QWidget* overlay = view->Overlay();
    auto& model = view->Model();

    // The tool bar's button and the menu's item reach the panel.
    QAction* makeText = nullptr;
    // Menu and tool bar actions carry their command id as data, so the action is found by id and
    // not by its label.
    for (QAction* action : main_->mdiArea()->activeSubWindow()->findChildren<QAction*>())
        if (action->data().toUInt() == cmd::kMakeText) makeText = action;
    ASSERT_NE(makeText, nullptr);
    makeText->trigger();
    EXPECT_TRUE(makeText->isChecked());
    QMenu* option = optionPopup(panelMenu(PanelKind::Input));
    ASSERT_NE(option, nullptr);
    // The menu is never opened here, so the signal that precedes opening is sent by hand to bring
    // its items up to date with the mode.
    emit option->aboutToShow();
    QStringList enabled;
    for (QAction* action : option->actions())
        if (!action->isSeparator() && action->isEnabled()) enabled << action->text();
    EXPECT_EQ(enabled, (QStringList{"Make &Text", "Display &Grid Line"}));
    drag(overlay, {40, 40}, {140, 70});
    ASSERT_EQ(model.items().size(), 1u);
    EXPECT_EQ(model.items()[0].kind, kInputText);
    // The finished drag made its item and ended the make mode; the keys below already act on the
    // new item as the selection.
    EXPECT_FALSE(view->State(cmd::kMakeText).checked);

    // Ctrl+C in the selection, then each Ctrl+V one step further.
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    // Each paste moves 10 right and 10 down from the one before: 40, 40 gives 50, 50 and then 60,
    // 60. The size stays 100 by 30, and the newest copy heads the list.
    EXPECT_EQ(rects(model), (std::vector<PanelRect>{{60, 60, 160, 90}, {50, 50, 150, 80}, {40, 40, 140, 70}}));
    EXPECT_EQ(model.items()[0].kind, kInputText);

    // Tab walks towards older items and from the oldest to the newest.
    const int newest = model.items()[0].controlId, oldest = model.items()[2].controlId;
    EXPECT_EQ(model.currentId(), newest);
    QTest::keyClick(view, Qt::Key_Tab);
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(model.currentId(), oldest);
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(model.currentId(), newest);

    // An arrow moves the current item one grid step.
    QTest::keyClick(view, Qt::Key_Right);
    // One step is 10: left goes from 60 to 70 and right from 160 to 170, with top and bottom
    // unchanged.
    EXPECT_EQ(model.find(newest)->rect, (PanelRect{70, 60, 170, 90}));
    // PanelRect holds edges while QRect takes width and height, so 70 to 170 and 60 to 90 become
    // 100 by 30. The control has to follow the model.
    EXPECT_EQ(view->Control(newest)->geometry(), QRect(70, 60, 100, 30));

    // Delete removes it; the next one becomes current.
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(model.items().size(), 2u);
    EXPECT_EQ(model.currentId(), model.items()[0].controlId);

    // A click on no item ends the selection; Paste works outside it.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_FALSE(model.modes().selecting);
    EXPECT_TRUE(view->State(cmd::kPaste).enabled);
    view->OnCommand(cmd::kPaste);
    EXPECT_EQ(model.items().size(), 3u);
    // Set toggles the selection mode. That it is off afterwards shows that the paste had switched
    // it on.
    view->OnCommand(cmd::kSet);
    EXPECT_FALSE(model.modes().selecting);

    // The delete mode takes one item per click and ends on empty canvas.
    view->OnCommand(cmd::kDelete);
    // Only the item at 40, 40 to 140, 70 covers (45, 45); its neighbour begins at 50, 50. The
    // click therefore has a single possible target although the items overlap.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(45, 45));
    EXPECT_EQ(model.items().size(), 2u);
    EXPECT_TRUE(model.modes().deleting);
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_FALSE(model.modes().deleting);

    // The copy mode ends after one click.
    view->OnCommand(cmd::kCopy);
    // A copy of the rectangle of the newest item. Where items overlap the newest one is hit, so a
    // click 5 inside its corner reaches this item.
    const PanelRect copied = model.items()[0].rect;
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(copied.left + 5, copied.top + 5));
    EXPECT_FALSE(model.modes().copying);
    // The paste rectangle is the copied item's own; the step of 10 is added when a paste is made.
    EXPECT_EQ(model.pasteRect(), copied);

    // A band around one item selects it.
    drag(view->viewport(), {copied.left - 5, copied.top - 5}, {copied.right + 5, copied.bottom + 5});
    EXPECT_TRUE(model.modes().selecting);
    EXPECT_EQ(model.current()->rect, copied);

    // A double click opens the text's dialog.
    answerNext<CSetTextDlg>([](CSetTextDlg& d) {
        d.TextEdit()->setText(QString::fromUtf8("Motor \xC3\xA9t\xC3\xA9"));
        d.accept();
    });
    QTest::mouseDClick(overlay, Qt::LeftButton, {}, QPoint(copied.left + 5, copied.top + 5));
    auto* label = qobject_cast<QLabel*>(view->Control(model.current()->controlId));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString::fromUtf8("Motor \xC3\xA9t\xC3\xA9"));
    // The model keeps the text as UTF-8 bytes, while the label holds it as a QString. The accented
    // letters show that both conversions agree.
    EXPECT_EQ(model.current()->text.text, "Motor \xC3\xA9t\xC3\xA9");
}

TEST_P(GuiPanelEditingTest, AnLedSetInItsDialogWatchesItsAddress) {
    ASSERT_EQ(InitializeGuiOutputWindow(), 1);
    ASSERT_EQ(CreateGuiOutputWindow(41901), 1);
    sizeFrame();
    CGoutView* view = CGoutView::Current();
    ASSERT_NE(view, nullptr);
    view->OnCommand(cmd::kMakeLed);
    drag(view->Overlay(), {20, 20}, {50, 50});
    ASSERT_EQ(view->Model().items().size(), 1u);
    EXPECT_EQ(view->Model().items()[0].kind, kOutputLed);
    // A new LED has no address yet: its control stays disabled and nothing is watched until the
    // dialog is accepted.
    EXPECT_FALSE(view->Control(view->Model().items()[0].controlId)->isEnabled());
    EXPECT_TRUE(view->Watches().entries().empty());

    // Set only inside the dialog's callback, so the test also fails if the dialog never opens.
    bool refusedKeptOpen = false;
    answerNext<CGuiLedDlg>([&](CGuiLedDlg& d) {
        // The address is read as hexadecimal: "500" becomes 0x500 in the watch list.
        d.AddressBox()->setEditText("500");
        d.BitButton()->setChecked(true);
        d.BitEdit()->setText("8");
        // Bit 8 lies outside a byte's bits 0 to 7. This accept raises error 10802 and leaves the
        // dialog open, so the same dialog can be corrected to 7 and accepted again.
        d.accept();
        refusedKeptOpen = d.isVisible();
        // With the bit choice checked, the data field is not used and stays disabled.
        EXPECT_FALSE(d.Data1Edit()->isEnabled());
        d.BitEdit()->setText("7");
        d.accept();
    });
    QTest::mouseDClick(view->Overlay(), Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_TRUE(refusedKeptOpen);
    EXPECT_EQ(shown_, (std::vector<std::int32_t>{10802}));
    ASSERT_EQ(view->Watches().entries().size(), 1u);
    EXPECT_EQ(view->Watches().entries()[0].address, 0x500u);
    EXPECT_TRUE(view->Control(view->Model().items()[0].controlId)->isEnabled());

    // Set again at another address: the count moves.
    answerNext<CGuiLedDlg>([](CGuiLedDlg& d) {
        d.AddressBox()->setEditText("501");
        d.accept();
    });
    QTest::mouseDClick(view->Overlay(), Qt::LeftButton, {}, QPoint(30, 30));
    // Still one entry: the watch on 0x500 was released when 0x501 was added. Two entries here
    // would mean the old address was still being read.
    ASSERT_EQ(view->Watches().entries().size(), 1u);
    EXPECT_EQ(view->Watches().entries()[0].address, 0x501u);
    // Only the address was typed this time, so bit 7 has to come from the item through the
    // reopened dialog.
    EXPECT_EQ(view->Model().items()[0].indicator.bit, 7);

    // Deleting the LED gives its address up.
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_TRUE(view->Watches().entries().empty());
    // Removing the last item also ends the selection mode, since nothing is left to select.
    EXPECT_FALSE(view->Model().modes().selecting);
}

// A click in a make mode without a drag, on a grid point and between grid
// lines: no item is made, the mode stays for the drag that will make one,
// the head item becomes current, and the automatic file is written back at
// closing as it was read.
TEST_P(GuiPanelEditingTest, AClickWithoutADragInAMakeModeMakesNothing) {
    struct Case {
        const char* what;
        bool output;
        std::uint32_t command;
    };
    const Case cases[] = {
        {"input, Make Button", false, cmd::kMakeButton}, {"input, Make Text", false, cmd::kMakeText},
        {"output, Make Label", true, cmd::kMakeLabel},   {"output, Make LED", true, cmd::kMakeLed},
        {"output, Make Text", true, cmd::kMakeText},
    };
    const std::string inputFile = "GIF01 10 60 10 40 3 4 Stop\n";
    const std::string outputFile = "GOF01 10 60 10 40 0 0 \n";
    ASSERT_EQ(InitializeGuiInputWindow(), 1);
    ASSERT_EQ(InitializeGuiOutputWindow(), 1);
    int shot = 0;
    for (const Case& c : cases) {
        // The grid step is 10, so (200, 150) falls on a grid point and (207, 153) between the
        // lines.
        for (const QPoint click : {QPoint(200, 150), QPoint(207, 153)}) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(click.x()) + "," + std::to_string(click.y()));
            const auto automatic = folder_.path() / (c.output ? "PrevGout.gof" : "PrevGin.btn");
            const std::string& file = c.output ? outputFile : inputFile;
            // Written anew for each pass and before the window is created, because the window
            // loads this file as it opens. That is where the single item checked below comes from.
            std::ofstream(automatic) << file;
            // The first pass uses the frame from SetUp. Each pass destroys its frame at the end,
            // so the later ones build their own.
            if (!main_) {
                main_ = std::make_unique<CMainFrame>();
                main_->resize(900, 600);
                main_->show();
            }
            ASSERT_EQ(c.output ? CreateGuiOutputWindow(41901) : CreateGuiInputWindow(41900), 1);
            sizeFrame();
            // A generic lambda lets the same steps run on both view classes. A failed ASSERT
            // inside it leaves only the lambda, so the frame is still closed and the file
            // compared.
            const auto check = [&](auto* view) {
                ASSERT_NE(view, nullptr);
                auto& model = view->Model();
                ASSERT_EQ(model.items().size(), 1u);
                // The mode as a person chooses it, from the window's tool bar.
                QAction* mode = nullptr;
                for (QAction* action : main_->mdiArea()->activeSubWindow()->findChildren<QAction*>())
                    if (action->data().toUInt() == c.command) mode = action;
                ASSERT_NE(mode, nullptr);
                mode->trigger();
                ASSERT_TRUE(view->State(c.command).checked);

                // Press and release at one point, with no movement between them.
                QTest::mouseClick(view->Overlay(), Qt::LeftButton, {}, click);
                EXPECT_EQ(model.items().size(), 1u);
                EXPECT_TRUE(view->State(c.command).checked);
                EXPECT_TRUE(mode->isChecked());
                EXPECT_FALSE(model.modes().selecting);
                EXPECT_EQ(model.currentId(), model.items().front().controlId);
                qel::test::saveScreenshot(*main_, QEL_TEST_ARTIFACTS "/panel-click-in-make-mode-" +
                                                      std::to_string(shot++) + ".png");
            };
            if (c.output) check(CGoutView::Current());
            else check(CGinView::Current());
            // Closing the frame writes the automatic file, so the comparison has to come after
            // this line.
            main_.reset();
            EXPECT_EQ(qel::test::fileContents(automatic), file);
        }
    }
}

// The font of a panel's text in the face and size, as the Set Text dialog
// keeps it.
PanelFont panelFont(const char* face, int points) {
    const FontDescription chosen = descriptionFromFont(QFont(QString::fromLatin1(face), points));
    PanelFont font;
    font.face = face;
    font.height = chosen.height;
    font.pitchAndFamily = chosen.pitchAndFamily;
    return font;
}

// The panel's one text item, loaded from a file holding `line`.
GuiInputItem& loadText(CGinView* view, const std::filesystem::path& file, const std::string& line) {
    std::ofstream(file) << line;
    EXPECT_TRUE(view->LoadFile(file.string()));
    EXPECT_EQ(view->Model().items().size(), 1u);
    return view->Model().items().front();
}

// Without a label the failure is recorded and a default font returned, so the caller goes on
// instead of reading through a null pointer.
QFont shownFont(CGinView* view, const GuiInputItem& item) {
    auto* label = qobject_cast<QLabel*>(view->Control(item.controlId));
    EXPECT_NE(label, nullptr);
    return label ? label->font() : QFont();
}

// One text item reading "Motor" in the face FixedSys, shown at 11 points.
constexpr const char* kDefaultText = "GIF01 70 270 10 60 4 5 Motor 8 FixedSys 0 14 400 0 11 0 12632256\n";

TEST_P(GuiPanelEditingTest, ATextFontComesBackAsSavedFromARealFile) {
    // "Sans Serif" is an alias drawn with another family. Its row shows that the file keeps the
    // name that was chosen and not the name of the family that drew it.
    const struct {
        const char* face;
        int points;
        const char* drawnFamily;
    } cases[] = {
        {"Sans Serif", 16, "DejaVu Sans"},
        {"DejaVu Sans", 16, "DejaVu Sans"},
        {"DejaVu Serif", 12, "DejaVu Serif"},
        {"DejaVu Sans Mono", 11, "DejaVu Sans Mono"},
    };
    ASSERT_EQ(InitializeGuiInputWindow(), 1);
    ASSERT_EQ(CreateGuiInputWindow(41900), 1);
    CGinView* view = CGinView::Current();
    ASSERT_NE(view, nullptr);
    const auto start = folder_.path() / "start.btn";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        GuiInputItem& item = loadText(view, start, kDefaultText);
        // Changing the item does not touch its control, so applyText below passes the new font on
        // to the label.
        item.text.font = panelFont(c.face, c.points);
        item.text.pointSize = c.points;
        applyText(qobject_cast<QLabel*>(view->Control(item.controlId)), item.text);
        // A copy, not a reference: the loads below replace the item it was taken from.
        const GuiPanelText saved = item.text;
        const QFont before = shownFont(view, item);
        // Confirms that the machine has the expected family before anything is saved. Without it a
        // missing font would look like a fault in saving or loading.
        ASSERT_EQ(QFontInfo(before).family(), QString::fromLatin1(c.drawnFamily));

        const auto file = folder_.path() / "saved.btn";
        ASSERT_TRUE(view->SaveFile(file.string()));
        // Loading the start file in between puts the default font back, so the values checked
        // below can come only from the saved file.
        ASSERT_TRUE(view->LoadFile(start.string()));
        ASSERT_TRUE(view->LoadFile(file.string()));
        ASSERT_EQ(view->Model().items().size(), 1u);
        const GuiInputItem& loaded = view->Model().items().front();
        EXPECT_EQ(loaded.text.font.face, saved.font.face);
        EXPECT_EQ(loaded.text.font.height, saved.font.height);
        EXPECT_EQ(loaded.text.pointSize, c.points);
        const QFont after = shownFont(view, loaded);
        EXPECT_EQ(QFontInfo(after).family(), QString::fromLatin1(c.drawnFamily));
        EXPECT_EQ(after.pointSize(), c.points);
        // Compares the size really drawn, which can differ from the size asked for, before saving
        // and after loading.
        EXPECT_EQ(QFontInfo(after).pointSize(), QFontInfo(before).pointSize());
    }
    main_->grab().save(QString::fromStdString(artifact("panel-text-font-after-load.png").string()));
    EXPECT_TRUE(shown_.empty());
}

TEST_P(GuiPanelEditingTest, TheDefaultFaceStaysFixedPitchAndOldFilesKeepTheirPointSize) {
    ASSERT_EQ(InitializeGuiInputWindow(), 1);
    ASSERT_EQ(CreateGuiInputWindow(41900), 1);
    CGinView* view = CGinView::Current();
    ASSERT_NE(view, nullptr);
    // "FixedSys" is not there: the text is drawn in the fixed-pitch font.
    const GuiInputItem& fixed = loadText(view, folder_.path() / "default.btn", kDefaultText);
    EXPECT_TRUE(qel::test::drawsWithOneAdvance(shownFont(view, fixed))) << QFontInfo(shownFont(view, fixed)).family().toStdString();
    EXPECT_EQ(shownFont(view, fixed).pointSize(), 11);

    // An earlier version wrote 16 points as the height -16.
    const GuiInputItem& old =
        loadText(view, folder_.path() / "old.btn", "GIF01 70 270 10 60 4 5 Motor 10 Sans Serif 0 -16 400 0 16 0 12632256\n");
    // The height is rewritten to match the 16 points: at 96 dots per inch 16 * 96 / 72 is 21.3,
    // kept as -21. Taken literally, a height of -16 would draw the text at 12 points.
    EXPECT_EQ(old.text.font.height, -21);
    EXPECT_EQ(shownFont(view, old).pointSize(), 16);
    EXPECT_EQ(QFontInfo(shownFont(view, old)).family(), QStringLiteral("DejaVu Sans"));
}

TEST_P(GuiPanelEditingTest, TheSetTextFontDialogOffersFixedPitchFacesWithoutEffects) {
    // Installs the port that opens Qt's real font dialog; the last line of the test takes it out
    // again.
    vqbApp().SetPromptPort(std::make_shared<QtPromptPort>(nullptr));
    CSetTextDlg dialog(main_.get());
    dialog.m_Text.font = panelFont("DejaVu Sans Mono", 11);
    dialog.show();
    QStringList faces;
    // Starts at -1 so that a dialog that was never inspected cannot pass for one with no visible
    // effects.
    int visibleEffects = -1;
    bool opened = false;
    QFont openedOn;
    QString sample;
    int sampleHeight = 0;
    // Queued before the button is clicked, because the click does not return while the font dialog
    // is open. The timer fires inside the dialog's own event loop, inspects it, picks a font and
    // closes it.
    QTimer::singleShot(0, [&] {
        auto* fonts = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        if (!fonts) return;
        opened = true;
        openedOn = fonts->currentFont();
        visibleEffects = 0;
        for (auto* box : fonts->findChildren<QCheckBox*>())
            if (box->isVisibleTo(fonts)) ++visibleEffects;
        // The dialog has more than one list, such as styles and sizes. The list of faces is
        // recognised by containing a face known to be installed.
        for (auto* list : fonts->findChildren<QListView*>()) {
            QStringList entries;
            for (int row = 0; row < list->model()->rowCount(); ++row)
                entries << list->model()->index(row, 0).data().toString();
            if (entries.contains(QStringLiteral("DejaVu Sans Mono"))) faces = entries;
        }
        // The Sample box shows the sample text in the font chosen.
        for (auto* group : fonts->findChildren<QGroupBox*>())
            if (group->isVisibleTo(fonts))
                for (auto* edit : group->findChildren<QLineEdit*>()) {
                    sample = edit->text();
                    sampleHeight = edit->height();
                }
        fonts->grab().save(QString::fromStdString(artifact("set-text-font-dialog.png").string()));
        QFont font(QStringLiteral("DejaVu Sans Mono"), 14);
        // Underline is requested on purpose: the checks below expect it to be dropped while the
        // size of 14 is taken over.
        font.setUnderline(true);
        fonts->setCurrentFont(font);
        // Ends the dialog's event loop and so lets the click below return.
        fonts->accept();
    });
    // The button is looked up by its object name, which is its control number as text.
    auto* button = dialog.findChild<QPushButton*>(QStringLiteral("2175"));
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_TRUE(opened);
    // It opens on the text's face as it is drawn, upright and of normal
    // weight, not on the first style the face lists.
    EXPECT_EQ(QFontInfo(openedOn).family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_FALSE(QFontInfo(openedOn).italic()) << openedOn.styleName().toStdString();
    EXPECT_EQ(QFontInfo(openedOn).weight(), QFont::Normal) << openedOn.styleName().toStdString();
    EXPECT_EQ(visibleEffects, 0);
    EXPECT_FALSE(sample.isEmpty());
    // The sample field has to be at least one text line high, or the sample would be cut off.
    EXPECT_GE(sampleHeight, QFontMetrics(openedOn).height());
    ASSERT_FALSE(faces.isEmpty());
    // Each face on offer is measured by its character widths, so the check does not depend on how
    // the font describes itself.
    for (const QString& face : faces) EXPECT_TRUE(qel::test::drawsWithOneAdvance(QFont(face))) << face.toStdString();
    // The face the views draw in is among them, whether fontconfig flags it
    // fixed-pitch or not.
    EXPECT_TRUE(faces.contains(QFontInfo(fixedPitchFont()).family())) << QFontInfo(fixedPitchFont()).family().toStdString();
    EXPECT_EQ(dialog.m_Text.pointSize, 14);
    EXPECT_EQ(dialog.m_Text.font.underline, 0);
    // The stored height on its own has to give 14 points again, so height and point size agree.
    EXPECT_EQ(fontFromDescription(FontDescription{dialog.m_Text.font.height}).pointSize(), 14);
    dialog.reject();
    vqbApp().SetPromptPort(nullptr);
}

// The suite runs over the TCP link only; another link would be one more value in this list.
INSTANTIATE_TEST_SUITE_P(Links, GuiPanelEditingTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
