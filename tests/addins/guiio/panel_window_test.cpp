// The two panels opened through their entry points in the main window,
// against qelvarsim: a button made by dragging and set in its dialog
// writes target memory; labels and LEDs show watched bytes at stops and,
// while the program runs, at the sampling period inside the RAM monitor's
// area.
#include "tests/host/frame/frame_target_fixture.h"
#include "tests/host/frame/qt_input.h"

#include "addins/guiio/dialogs/set_button_dlg.h"
#include "addins/guiio/library/guiio_core.h"
#include "addins/guiio/library/guiio_exports.h"
#include "addins/guiio/library/panel_ports.h"
#include "addins/guiio/view/gin_view.h"
#include "addins/guiio/view/gout_view.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/app/vqb_doc.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/mainframe/main_frame.h"

#include "core/api/in1.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <fstream>

namespace qel::host::test {
namespace {

using namespace qel::guiio;

// Uppercase digits with no prefix or padding, so 0x1F0 becomes "1F0". The same form is typed into
// the dialog's address box and written to panel files. Eight digits and the terminator fit well
// within the 16 characters.
std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

// Panel files hold a text as its length, a space and the text: "1F0" is written "3 1F0". The
// length must match the text, which is why addresses known only at run time go through here.
std::string counted(const std::string& text) { return std::to_string(text.size()) + " " + text; }

class GuiPanelTest : public FrameTargetTest {
protected:
    // The default save path points at the test's own folder, so the panel's automatic file lands
    // there. GoogleTest calls TearDown even after a skip, so leaving early here still undoes the
    // base's set-up.
    void SetUp() override {
        FrameTargetTest::SetUp();
        if (IsSkipped()) return;
        const auto profile = folder_.path() / "qelvar.ini";
        std::ofstream(profile) << "[Other]\nDefaultSavePath=" << folder_.path().string() << "\n";
        vqbApp().SetProfileFile(profile);
        resetCoreBinding();
        panelPorts().showError = [this](std::int32_t number, const std::string&) {
            errors_.push_back(number);
            return 0;
        };
    }
    // The test bodies own their windows as locals, so the panels have closed and saved themselves
    // before the ports are restored here, even when an ASSERT ends a test early.
    void TearDown() override {
        restoreHostPorts();
        resetCoreBinding();
        FrameTargetTest::TearDown();
    }
    // Takes the active subwindow as the panel just created, or null when there is none, which the
    // caller must check. The fixed size and the processed events settle the layout before any
    // mouse input or screenshot.
    QMdiSubWindow* openFrame(CMainFrame& main) {
        QMdiSubWindow* frame = main.mdiArea()->activeSubWindow();
        if (frame) frame->resize(520, 360);
        QApplication::processEvents();
        return frame;
    }
    // Error numbers in the order they were reported; the texts are dropped.
    std::vector<std::int32_t> errors_;
};

TEST_P(GuiPanelTest, AButtonMadeByDraggingAndSetWritesTargetMemory) {
    ASSERT_TRUE(connect({}));
    std::uint32_t base = 0;
    ASSERT_EQ(IN1_Get_rram_area(&base), 1);
    // The word button will cover at and at + 1. The 0xA5 behind them shows that a write does not
    // run over, and is later the starting value for the masked write.
    const std::uint32_t at = base + 0x10;
    poke(at, {0, 0, 0xA5});

    // Held by pointer so that the test can destroy the window midway and then read the file the
    // panel saved.
    auto owner = std::make_unique<CMainFrame>();
    CMainFrame& main = *owner;
    main.resize(900, 600);
    main.show();
    ASSERT_EQ(InitializeGuiInputWindow(), 1);
    ASSERT_EQ(CreateGuiInputWindow(45100), 1);
    QMdiSubWindow* frame = openFrame(main);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), QString("GUI Input Window"));
    // A second request brings the open panel forward.
    EXPECT_EQ(CreateGuiInputWindow(45101), 1);
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 1);
    CGinView* view = CGinView::Current();
    ASSERT_NE(view, nullptr);

    view->OnCommand(cmd::kMakeButton);
    EXPECT_TRUE(view->State(cmd::kMakeButton).checked);
    // Both corners snap down to multiples of 10: (23, 34) gives (20, 30) and (125, 66) gives (120,
    // 60). Rounding to the nearest would have put the bottom edge at 70.
    drag(view->Overlay(), {23, 34}, {125, 66});
    ASSERT_EQ(view->Model().items().size(), 1u);
    // A copy of the item as first made. The dialog changes the one in the model, so later checks
    // read the model again and use only the control id from here.
    const GuiInputItem made = view->Model().items().front();
    EXPECT_EQ(made.kind, kUnsetButton);
    EXPECT_EQ(made.rect, (PanelRect{20, 30, 120, 60}));
    auto* button = qobject_cast<QPushButton*>(view->Control(made.controlId));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->text(), QString("Button"));
    EXPECT_TRUE(view->Model().modes().selecting);

    // The length list offers the target's widths; a value too wide for a
    // byte is refused and the dialog stays.
    QStringList lengths;
    // The answer has to be in place before the double-click below, which is what opens the dialog.
    answerNext<CSetButtonDlg>(
        [&](CSetButtonDlg& d) {
            for (int i = 0; i < d.LengthBox()->count(); ++i) lengths << d.LengthBox()->itemText(i);
            d.NameEdit()->setText("Go");
            d.AddressBox()->setEditText(QString::fromStdString(hex(at)));
            d.DataEdit()->setText("1234");
            // Index 0 is Byte, and the data is read as hexadecimal: 0x1234 needs two bytes, so
            // accept() reports 2201 and leaves the dialog open. Index 1, Word, holds it.
            d.LengthBox()->setCurrentIndex(0);
            d.accept();
            EXPECT_TRUE(d.isVisible());
            d.LengthBox()->setCurrentIndex(1);
        },
        true);
    // The middle of the made button: (20 + 120) / 2 = 70 and (30 + 60) / 2 = 45.
    QTest::mouseDClick(view->Overlay(), Qt::LeftButton, {}, QPoint(70, 45));
    EXPECT_EQ(lengths, (QStringList{"Byte", "Word", "Lword"}));
    EXPECT_EQ(errors_, (std::vector<std::int32_t>{2201}));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), QString("Go"));
    EXPECT_EQ(view->Model().items().front().button.size, 2);
    view->OnCommand(cmd::kGrid);
    ASSERT_TRUE(main.grab().save(QString::fromStdString(artifact("gui-input-panel.png").string())));

    // Leaves selecting mode, so that the click below presses the button itself; until now the
    // mouse input went to the overlay.
    view->OnCommand(cmd::kSet);
    EXPECT_FALSE(view->Model().modes().selecting);
    QTest::mouseClick(button, Qt::LeftButton);
    const bool big = bigEndianTarget();
    EXPECT_EQ(peek(at, 3), (std::vector<std::uint8_t>{std::uint8_t(big ? 0x12 : 0x34), std::uint8_t(big ? 0x34 : 0x12),
                                                       0xA5}));

    // A button of address and bit from a file writes under its mask.
    const auto file = folder_.path() / "bits.btn";
    // The last two counted fields are the data 28 and the mask 38, both hexadecimal. The click
    // keeps the bits outside the mask, 0xA5 & ~0x38 = 0x85, and adds the data: 0x85 | 0x28 = 0xAD.
    std::ofstream(file) << "GIF01 150 250 10 40 0 4 Bit5 1 " << counted(hex(at + 2)) << " 1 0 2 28 2 38\n";
    // Loading replaces the panel's items, so the new control is looked up by its id and the
    // earlier button pointer is not used again.
    ASSERT_TRUE(view->LoadFile(file.string()));
    ASSERT_EQ(view->Model().items().size(), 1u);
    auto* bits = qobject_cast<QPushButton*>(view->Control(view->Model().items().front().controlId));
    ASSERT_NE(bits, nullptr);
    QTest::mouseClick(bits, Qt::LeftButton);
    EXPECT_EQ(peek(at + 2, 1), (std::vector<std::uint8_t>{0xAD}));  // 0xA5 with bits 3-5 set to 101

    // The panel saves itself as the automatic file when it goes.
    owner.reset();
    EXPECT_EQ(CGinView::Current(), nullptr);
    std::ifstream saved(folder_.path() / "PrevGin.btn");
    std::string line;
    ASSERT_TRUE(std::getline(saved, line));
    // Compared only up to the address, which depends on the target's RAM monitor area.
    EXPECT_TRUE(line.starts_with("GIF01 150 250 10 40 0 4 Bit5 1 ")) << line;
}

TEST_P(GuiPanelTest, LabelsAndLedsShowWatchedBytesAtStopsAndSampledWhileRunning) {
    ASSERT_TRUE(connect({}));
    std::uint32_t base = 0, size = 0;
    ASSERT_EQ(IN1_Get_rram_area(&base), 1);
    ASSERT_EQ(IN1_Get_rram_size(&size), 1);
    // The last byte of the RAM monitor's area and the first one past it: with base 0x1000 and size
    // 0x400 these are 0x13FF and 0x1400.
    const std::uint32_t inside = base + size - 1;
    const std::uint32_t outside = base + size;
    poke(inside, {0x01});
    poke(outside, {0x20});
    // The panel's time, moved by hand. The clock port holds it by reference, so it is declared
    // before the main window and outlives it.
    std::uint32_t now = 0;
    panelPorts().clock = [&now] { return now; };

    const auto file = folder_.path() / "watch.gof";
    std::ofstream(file) << "GOF01 10 90 10 40 0 1 " << counted(hex(inside)) << " 0 1 0 0 1 2 On 1 3 Off \n"
                        << "GOF01 100 130 10 40 1 1 " << counted(hex(outside)) << " 1 2 20 1 0 ff ff00 \n"
                        << "GOF01 140 170 10 40 1 1 8 FFFFFFFF 0 1 0 0 ff ff00 \n"
                        << "GOF01 180 300 10 40 2 6 Status 8 FixedSys 0 14 400 0 11 0 12632256\n";

    CMainFrame main;
    main.resize(900, 600);
    main.show();
    ASSERT_EQ(InitializeGuiOutputWindow(), 1);
    ASSERT_EQ(CreateGuiOutputWindow(45200), 1);
    QMdiSubWindow* frame = openFrame(main);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), QString("GUI Output Window"));
    CGoutView* view = CGoutView::Current();
    ASSERT_NE(view, nullptr);
    CVqbDoc& document = *vqbApp().GetDocument();
    ASSERT_TRUE(view->LoadFile(file.string()));
    ASSERT_EQ(view->Model().items().size(), 4u);
    // Three of the four items have an address; the Status text watches nothing.
    EXPECT_EQ(view->Watches().entries().size(), 3u);
    const auto& items = view->Model().items();  // newest first
    // The file's first line is items[3] and its last, Status, is items[0].
    auto* label = qobject_cast<QLabel*>(view->Control(items[3].controlId));
    auto* led = dynamic_cast<LedControl*>(view->Control(items[2].controlId));
    auto* unreadable = dynamic_cast<LedControl*>(view->Control(items[1].controlId));
    ASSERT_TRUE(label && led && unreadable);

    document.UpdateAllViews(nullptr, 1002);
    EXPECT_EQ(label->text(), QString("On"));
    EXPECT_EQ(led->fill(), 0xFFu);
    // A byte that cannot be read is shown as unknown.
    EXPECT_FALSE(view->Watches().find(0xFFFFFFFF)->known);
    // Neither of the item's own colours, 0xFF and 0xFF00.
    EXPECT_EQ(unreadable->fill(), 0xFFFFFFu);
    ASSERT_TRUE(main.grab().save(QString::fromStdString(artifact("gui-output-panel.png").string())));

    // Changed as a running program would, without the core's notice:
    // nothing shows until a read.
    document.RemoveView(view);
    poke(inside, {0x02});
    poke(outside, {0x00});
    writeLoopProgram();
    // Attached again before the program starts, since the document's updates reach only the views
    // it holds.
    document.AddView(view);
    ASSERT_EQ(IN1_Go_exe(0x1000), 1);
    document.UpdateAllViews(nullptr, 1001);
    const auto period = std::uint32_t(view->SamplingPeriod());
    // The period is counted from the start at time 0 and its end is included: with a period of
    // 500, an update at 499 reads nothing and one at 500 does.
    now = period - 1;
    document.UpdateAllViews(nullptr, 1204);
    EXPECT_EQ(label->text(), QString("On"));
    now = period;
    document.UpdateAllViews(nullptr, 1204);
    EXPECT_EQ(label->text(), QString("Off"));  // inside the area: sampled
    EXPECT_EQ(led->fill(), 0xFFu);           // outside: the byte of the last stop
    ASSERT_EQ(IN1_Stop_exe(), 1);
    // The stop has to be complete before the update that makes the panel read outside the area
    // again.
    ASSERT_TRUE(waitStopped());
    document.UpdateAllViews(nullptr, 1002);
    EXPECT_EQ(led->fill(), 0xFF00u);
    // The unreadable address is shown by its colour alone, with no error reported.
    EXPECT_TRUE(errors_.empty());
}

// TEST_P bodies run only for the values given here, so without this the suite would have no tests.
INSTANTIATE_TEST_SUITE_P(Links, GuiPanelTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
