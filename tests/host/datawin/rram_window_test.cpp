// The RAM monitor window opened by its command over qelvarsim: its rows show
// target memory, the host's ticks sample it at the period while a program
// writes it, only what changed is drawn again, the log holds the samples,
// and its commands, dialogs, drops and settings do what they say.
#include "tests/host/frame/frame_target_fixture.h"

#include "host/datawin/dialogs/disp_address_dlg.h"
#include "host/datawin/rram/rram_address_dlg.h"
#include "host/datawin/rram/rram_color_dlg.h"
#include "host/datawin/rram/rram_sampling_dlg.h"
#include "host/datawin/rram/rram_view.h"
#include "host/datawin/rram/rram_wnd.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/app/vqb_doc.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/dragdrop/drag_formats.h"
#include "host/frame/mainframe/main_frame.h"
#include "platform/settings/private_profile.h"

#include "core/api/asm.h"
#include "core/api/in1.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <fstream>
#include <iterator>

namespace qel::host::test {
namespace {

namespace cmd = rram_command;

template <class D>
void answerNext(std::function<void(D&)> fill, bool accept = true) {
    QTimer::singleShot(0, [fill, accept] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        fill(*dialog);
        if (accept) dialog->accept();
    });
}

std::uint32_t le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

std::vector<std::string> itemIds(QMenu* menu) {
    std::vector<std::string> ids;
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            for (const std::string& inner : itemIds(action->menu())) ids.push_back(inner);
        } else if (!action->isSeparator()) {
            ids.push_back(std::to_string(action->data().toUInt()));
        }
    }
    return ids;
}

// The heading's address cell as the screen holds it: what was painted there
// last, not drawn again for the picture.
QImage headingOnScreen(CRramView& view) {
    QApplication::processEvents();
    QWidget* top = view.window();
    const QPoint at = view.viewport()->mapTo(top, QPoint(0, 0));
    return top->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), kRramAddressColumn * view.CharWidth(), view.LineHeight())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The same cell drawn afresh from what the window holds now.
QImage headingDrawn(CRramView& view) {
    return view.viewport()
        ->grab(QRect(0, 0, kRramAddressColumn * view.CharWidth(), view.LineHeight()))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

class RramWindowTest : public FrameTargetTest {
protected:
    void SetUp() override {
        FrameTargetTest::SetUp();
        profile_ = folder_.path() / "qelvar.ini";
        std::ofstream(profile_) << "[OTHER]\nFMT=3\n";
        vqbApp().SetProfileFile(profile_);
        CRramView::SetDialogErrors(recordingErrors());
    }
    void TearDown() override {
        frame_.reset();
        CRramView::SetDialogErrors(std::nullopt);
        FrameTargetTest::TearDown();
    }
    CRramView* open() {
        vqbApp().CreateWindowTemplates();
        if (!frame_) {
            frame_ = std::make_unique<CMainFrame>();
            // The run poll's clock paces the samples too.
            frame_->setClock([this] { return now_; });
            frame_->resize(1000, 640);
            frame_->show();
        }
        if (!frame_->router().run(41255)) return nullptr;
        ramFrame_ = qobject_cast<CRramWnd*>(frame_->mdiArea()->activeSubWindow());
        if (!ramFrame_) return nullptr;
        ramFrame_->resize(820, 330);
        QApplication::processEvents();
        return qobject_cast<CRramView*>(ramFrame_->View());
    }
    // The run poll's tick while the target runs raises the periodic event;
    // after a stop the event is sent as the core would.
    void tick(std::uint32_t at, bool running = true) {
        now_ = at;
        if (running) frame_->pollRunState();
        else vqbApp().GetDocument()->UpdateAllViews(nullptr, 1204);
        QApplication::processEvents();
    }
    // A loop that counts a word of the area up, as fast as it can.
    void writeCountingLoop(std::uint32_t counter) {
        std::uint32_t at = 0x1000;
        char add[64];
        std::snprintf(add, sizeof add, "ADD.W #1,%06XH", counter);
        for (const char* line : {static_cast<const char*>(add), "JMP.B 001000H"})
            ASSERT_EQ(ASM_MakeAsm(&at, line), 1) << line;
        ASSERT_EQ(IN1_Put_reg(17, 0x4000), 1);
        ASSERT_EQ(IN1_Put_PC(0x1000), 1);
    }

    std::filesystem::path profile_;
    std::uint32_t now_ = 0;
    std::unique_ptr<CMainFrame> frame_;
    CRramWnd* ramFrame_ = nullptr;
};

TEST_P(RramWindowTest, SamplesWhileRunningDrawsOnlyChangesAndLogs) {
    ASSERT_TRUE(connect({}));
    std::uint32_t base = 0;
    ASSERT_EQ(IN1_Get_rram_area(&base), 1);
    poke(base, {'Q', 'e', 'l', 'v', 'a', 'r', 0, 1, 2, 0xFF});
    const std::uint32_t counter = base + 0x24;
    poke(counter, {0, 0});
    writeCountingLoop(counter);

    CRramView* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ramFrame_->windowTitle().toStdString(),
              "RAM Monitor Window [" + view->Monitor().AddressText(base) + "]");
    ASSERT_GT(view->Rows(), 4);
    // Stopped, the whole area is read, so scrolling needs no read.
    EXPECT_EQ(view->Data().ReadLength(), view->Data().Size());
    EXPECT_EQ(view->Data().GetData(base), 'Q');
    const auto log = folder_.path() / "samples.ram";
    ASSERT_TRUE(view->StartLog(log.string()));
    EXPECT_FALSE(view->CommandState(cmd::kLogOn).enabled);

    CVqbDoc& document = *vqbApp().GetDocument();
    ASSERT_EQ(IN1_Go_exe(0x1000), 1);
    document.UpdateAllViews(nullptr, 1001);
    // While running only the shown rows are read.
    EXPECT_EQ(view->Data().ReadLength(), std::uint32_t(view->Rows()) * 16);
    const std::uint32_t period = static_cast<std::uint32_t>(view->Sampler().period());
    const int fullBefore = view->FullRedraws();
    const std::uint32_t intervals[] = {period, period + 7, period + 3, period};
    std::uint32_t at = 0;
    tick(period - 1);  // too early: nothing
    EXPECT_EQ(view->Sampler().logTime(), 0u);
    const int allRuns = static_cast<int>(view->Monitor().Runs(false).size());
    for (std::size_t i = 0; i < std::size(intervals); ++i) {
        // The program counts on between two samples.
        const auto before = peek(counter, 2);
        for (int wait = 0; wait < 2000 && peek(counter, 2) == before; ++wait) QTest::qWait(1);
        at += intervals[i];
        tick(at);
        if (i > 0) {
            // After the first sample only the counter's runs changed.
            EXPECT_GE(view->RunsDrawn(), 1) << i;
            EXPECT_LT(view->RunsDrawn(), allRuns) << i;
        }
    }
    EXPECT_EQ(view->FullRedraws(), fullBefore);
    EXPECT_EQ(view->Sampler().logTime(), at);
    view->grab().save(QString::fromStdString(artifact("rram-window.png").string()));

    // The heading shows the last interval while the target runs.
    const QImage runningHeading = headingOnScreen(*view);
    EXPECT_EQ(runningHeading, headingDrawn(*view));

    ASSERT_EQ(IN1_Stop_exe(), 1);
    ASSERT_TRUE(waitStopped());
    document.UpdateAllViews(nullptr, 1002);
    // No tick follows a stop: the stop itself draws the whole window once,
    // the heading as stopped.
    EXPECT_EQ(view->FullRedraws(), fullBefore + 1);
    const QImage stoppedHeading = headingOnScreen(*view);
    EXPECT_NE(stoppedHeading, runningHeading);
    EXPECT_EQ(stoppedHeading, headingDrawn(*view));
    frame_->pollRunState();
    for (int i = 1; i <= 3; ++i) tick(at + period * std::uint32_t(i), false);
    EXPECT_EQ(view->FullRedraws(), fullBefore + 1);
    EXPECT_EQ(headingOnScreen(*view), stoppedHeading);
    view->OnCommand(cmd::kLogOff);
    EXPECT_TRUE(view->CommandState(cmd::kLogOn).enabled);

    std::ifstream in(log, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const std::size_t length = std::size_t(view->Rows()) * 16;
    ASSERT_EQ(bytes.size(), std::size(intervals) * (12 + length));
    std::uint32_t sum = 0;
    const auto memory = peek(base, static_cast<std::uint32_t>(length));
    std::uint32_t lastCount = 0;
    for (std::size_t r = 0; r < std::size(intervals); ++r) {
        const std::size_t record = r * (12 + length);
        sum += intervals[r];
        EXPECT_EQ(le32(bytes, record), sum) << r;
        EXPECT_EQ(le32(bytes, record + 4), base) << r;
        EXPECT_EQ(le32(bytes, record + 8), length) << r;
        for (std::size_t k = 0; k < length; ++k) {
            if (base + k != counter && base + k != counter + 1) {
                ASSERT_EQ(bytes[record + 12 + k], memory[k]) << r << " " << k;
            }
        }
        const std::uint32_t count = bytes[record + 12 + 0x24] | bytes[record + 12 + 0x25] << 8;
        EXPECT_NE(count, lastCount) << "the program counts between samples";
        lastCount = count;
    }
    expectRefusal("");
    ramFrame_->close();
}

TEST_P(RramWindowTest, MenusCommandsAndSettings) {
    ASSERT_TRUE(connect({}));
    CRramView* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ramFrame_->KindName(), QString("RramWindow"));
    // The simulator has no area, colour or clear service; the stepping
    // commands are never in the menu.
    const auto ids = itemIds(ramFrame_->OptionMenu());
    for (std::uint32_t gone : {cmd::kColour, cmd::kArea, cmd::kClear, cmd::kRadixStep, cmd::kLengthStep})
        EXPECT_EQ(std::count(ids.begin(), ids.end(), std::to_string(gone)), 0) << gone;
    for (std::uint32_t kept : {cmd::kFont, cmd::kAddress, cmd::kDec, cmd::kLword, cmd::kSampling, cmd::kLogOn})
        EXPECT_EQ(std::count(ids.begin(), ids.end(), std::to_string(kept)), 1) << kept;
    EXPECT_EQ(ramFrame_->GetToolBarButtons().size(), 10u);

    view->OnCommand(cmd::kLword);
    view->OnCommand(cmd::kDec);
    view->OnCommand(cmd::kCharacterColumn);
    EXPECT_EQ(view->Monitor().RowWidth(), 58);
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    view->grab().save(QString::fromStdString(artifact("rram-window-lword-dec.png").string()));
    EXPECT_TRUE(view->CommandState(cmd::kLword).checked);
    EXPECT_FALSE(view->CommandState(cmd::kSjis).enabled);

    // Keys page through the area.
    const std::uint32_t start = view->ViewAddress();
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(view->ViewAddress(), start + std::uint32_t(view->Rows()) * 16);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->ViewAddress(), start + std::uint32_t(view->Rows() + 1) * 16);
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(view->ViewAddress(), start);
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(view->ViewAddress(), view->Monitor().AreaEnd() + 1 - std::uint32_t(view->Rows()) * 16);
    EXPECT_TRUE(ramFrame_->windowTitle().endsWith(QString::fromStdString(
        "[" + view->Monitor().AddressText(view->ViewAddress()) + "]")));

    // The sampling period: 5 is refused and the dialog stays, 250 is taken.
    answerNext<CRramSamplingDlg>([&](CRramSamplingDlg& dialog) {
        dialog.PeriodEdit()->setText("5");
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        dialog.PeriodEdit()->setText("250");
    });
    view->OnCommand(cmd::kSampling);
    EXPECT_EQ(view->Sampler().period(), 250);

    // The area command: a text that does not evaluate beeps and asks again.
    answerNext<CRramAddressDlg>([&](CRramAddressDlg& first) {
        first.AddressBox()->setEditText("nowhere");
        answerNext<CRramAddressDlg>([&](CRramAddressDlg& second) { second.AddressBox()->setEditText("0805"); });
    });
    view->OnCommand(cmd::kArea);
    std::uint32_t area = 0;
    ASSERT_EQ(IN1_Get_rram_area(&area), 1);
    EXPECT_EQ(area, 0x800u);
    EXPECT_EQ(view->ViewAddress(), 0x800u);
    ASSERT_GE(refusals_.size(), 2u);
    EXPECT_EQ(refusals_.back(), "beep");
    refusals_.erase(refusals_.end() - 2, refusals_.end());

    // The colour command takes the dialog's choice; Clear samples afresh.
    answerNext<CRramColorDlg>([](CRramColorDlg& dialog) { dialog.ColourBox(1)->setCurrentIndex(7); });
    view->OnCommand(cmd::kColour);
    EXPECT_EQ(view->m_Colors[1], 0xFFFFFFu);
    view->OnCommand(cmd::kClear);
    EXPECT_TRUE(view->Sampler().enabled());

    // An address above the top is refused and asked for again; one outside the
    // area proposes a new base, and OK moves the area there.
    const std::uint32_t size = view->Data().Size();
    ui_->queueAnswer(ui::Answer::Ok);
    answerNext<CDispAddressDlg>([&](CDispAddressDlg& first) {
        first.AddressBox()->setEditText("1000000");
        answerNext<CDispAddressDlg>([&](CDispAddressDlg& second) { second.AddressBox()->setEditText("FFFFF3"); });
    });
    view->OnAddress();
    std::uint32_t coreBase = 0;
    ASSERT_EQ(IN1_Get_rram_area(&coreBase), 1);
    EXPECT_EQ(coreBase, 0x1000000 - size);
    EXPECT_EQ(view->Monitor().AreaStart(), coreBase);
    const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, view->Monitor().BaseQuestion(coreBase));
    EXPECT_EQ(boxes.back().buttons, ui::Buttons::OkCancel);

    // A text dropped on a row's address moves the window there.
    coreFunctions().EXP_Init();
    QMimeData dropped;
    Cache_GlobalData_Text(&dropped, QStringLiteral("0%1+10").arg(coreBase + 0x20, 0, 16));
    const QPoint onAddress(4, view->LineHeight() + view->LineHeight() / 2);
    EXPECT_NE(view->GetDropEffect(&dropped, 0, onAddress), 0u);
    EXPECT_EQ(view->GetDropEffect(&dropped, 0, QPoint(view->CharWidth() * 20, onAddress.y())), 0u);
    EXPECT_EQ(view->DropTarget(&dropped, 1, onAddress), 1);
    EXPECT_EQ(view->ViewAddress(), coreBase + 0x30);
    // An address record is taken as it is.
    QMimeData record;
    Cache_GlobalData_Addr(&record, 4, coreBase + 0x47, coreBase + 0x47);
    EXPECT_EQ(view->DropTarget(&record, 1, onAddress), 1);
    EXPECT_EQ(view->ViewAddress(), coreBase + 0x40);

    // A log that cannot be created beeps and says why.
    EXPECT_FALSE(view->StartLog((folder_.path() / "none" / "x.ram").string()));
    ASSERT_FALSE(refusals_.empty());
    EXPECT_EQ(refusals_.back(), "beep");
    EXPECT_NE(ui_->callsOf(ui::UiCall::Kind::MessageBox).back().text.find("x.ram"), std::string::npos);
    refusals_.pop_back();
    // The period 5, and the address above the top (the dialog's own check).
    EXPECT_EQ(refusals_, (std::vector<std::string>{"error 1400", "error 2200"}));

    // The settings come back with the next window.
    ramFrame_->close();
    QApplication::processEvents();
    const settings::PrivateProfile profile(profile_);
    EXPECT_EQ(profile.getInt("RramWindow", "RramWindowSampling", 0), 250);
    EXPECT_NE(profile.getString("RramWindow", "RramWindowView").find(",0,42204,42205,58,4,12"), std::string::npos);
    CRramView* again = open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Sampler().period(), 250);
    EXPECT_EQ(again->Monitor().DataLength(), cmd::kLword);
    EXPECT_EQ(again->Monitor().Radix(), cmd::kDec);
    EXPECT_EQ(again->ViewAddress(), coreBase + 0x40);
    ramFrame_->close();
    ASSERT_EQ(IN1_Set_rram_area(0), 1);
}

TEST_P(RramWindowTest, KindAKeepsItsOwnSection) {
    // Values out of range or cut short give the defaults.
    std::ofstream(profile_) << "[RramWindow TQX]\nRramWindow TQXSampling=20000\n"
                               "RramWindow TQXView=10,0,0,3ff,0,1,42203\n";
    ASSERT_TRUE(connect({"--kind", "A"}));
    CRramView* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ramFrame_->KindName(), QString("RramWindow TQX"));
    EXPECT_EQ(view->Sampler().period(), kRramSlowPeriod);  // the core samples slowly
    EXPECT_EQ(view->Monitor().DataLength(), cmd::kByte);
    view->OnCommand(cmd::kHex);
    view->OnCommand(cmd::kWord);
    ramFrame_->close();
    QApplication::processEvents();
    const settings::PrivateProfile profile(profile_);
    EXPECT_NE(profile.getString("RramWindow TQX", "RramWindow TQXView"), "");
    EXPECT_EQ(profile.getString("RramWindow", "RramWindowView"), "");
}

// The radix buttons pressed as a person presses them: the data and the
// buttons show the radix the click chose, and the menu items agree.
TEST_P(RramWindowTest, RadixButtonsShowTheRadixTheirClickChose) {
    ASSERT_TRUE(connect({}));
    CRramView* view = open();
    ASSERT_NE(view, nullptr);
    const auto button = [this](std::uint32_t id) -> QToolButton* {
        for (QAction* action : ramFrame_->ToolBar()->actions())
            if (action->data().toUInt() == id)
                return qobject_cast<QToolButton*>(ramFrame_->ToolBar()->widgetForAction(action));
        return nullptr;
    };
    QToolButton* dec = button(cmd::kDec);
    QToolButton* hex = button(cmd::kHex);
    ASSERT_TRUE(dec && hex);
    for (std::uint32_t chosen : {cmd::kDec, cmd::kHex, cmd::kHex, cmd::kDec}) {
        QTest::mouseClick(chosen == cmd::kDec ? dec : hex, Qt::LeftButton);
        EXPECT_EQ(view->Monitor().Radix(), chosen);
        EXPECT_EQ(dec->isChecked(), chosen == cmd::kDec) << chosen;
        EXPECT_EQ(hex->isChecked(), chosen == cmd::kHex) << chosen;
        EXPECT_EQ(view->CommandState(cmd::kDec).checked, dec->isChecked());
    }
    ramFrame_->grab().save(QString::fromStdString(artifact("rram-window-dec-button.png").string()));
    ramFrame_->close();
}

// On a target that answers 0 to the area and clear queries (every kind
// of the simulator), the menu has no Area or Clear item, but the tool bar's
// buttons work: Clear starts sampling again after a sample failed, Area
// moves the area.
TEST_P(RramWindowTest, ClearAndAreaButtonsWorkWhereTheMenuHasNoItems) {
    ASSERT_TRUE(connect({}));
    CRramView* view = open();
    ASSERT_NE(view, nullptr);
    const auto ids = itemIds(ramFrame_->OptionMenu());
    const auto button = [this](std::uint32_t id) -> QToolButton* {
        for (QAction* action : ramFrame_->ToolBar()->actions())
            if (action->data().toUInt() == id)
                return qobject_cast<QToolButton*>(ramFrame_->ToolBar()->widgetForAction(action));
        return nullptr;
    };
    for (std::uint32_t id : {cmd::kArea, cmd::kClear}) {
        EXPECT_EQ(std::count(ids.begin(), ids.end(), std::to_string(id)), 0) << id;
        ASSERT_NE(button(id), nullptr) << id;
        EXPECT_TRUE(button(id)->isEnabled()) << id;
    }
    std::uint32_t base = 0;
    ASSERT_EQ(IN1_Get_rram_area(&base), 1);

    // The link is lost: the next sample fails once, says why, and sampling stops.
    disconnect();
    vqbApp().GetDocument()->UpdateAllViews(nullptr, 1009);
    EXPECT_FALSE(view->Sampler().enabled());
    ASSERT_EQ(refusals_.size(), 1u);
    EXPECT_EQ(refusals_.front().rfind("current", 0), 0u) << refusals_.front();
    refusals_.clear();
    // Back again, with new bytes: only Clear samples them.
    ASSERT_TRUE(connect({}));
    ASSERT_EQ(IN1_Set_rram_area(base), 1);
    poke(base, {0xC3, 0x5A});
    vqbApp().GetDocument()->UpdateAllViews(nullptr, 1009);
    EXPECT_NE(view->Data().GetData(base), 0xC3);
    QTest::mouseClick(button(cmd::kClear), Qt::LeftButton);
    EXPECT_TRUE(view->Sampler().enabled());
    EXPECT_EQ(view->Data().GetData(base), 0xC3);
    const auto runs = view->Monitor().Runs(false);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.front().cells.substr(0, 8), " C3  5A ");
    EXPECT_TRUE(refusals_.empty());

    answerNext<CRramAddressDlg>([](CRramAddressDlg& dialog) { dialog.AddressBox()->setEditText("2000"); });
    QTest::mouseClick(button(cmd::kArea), Qt::LeftButton);
    std::uint32_t area = 0;
    ASSERT_EQ(IN1_Get_rram_area(&area), 1);
    EXPECT_EQ(area, 0x2000u);
    EXPECT_EQ(view->Monitor().AreaStart(), 0x2000u);
    ramFrame_->grab().save(QString::fromStdString(artifact("rram-window-cleared.png").string()));
    ramFrame_->close();
    ASSERT_EQ(IN1_Set_rram_area(0), 1);
}

INSTANTIATE_TEST_SUITE_P(Links, RramWindowTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
