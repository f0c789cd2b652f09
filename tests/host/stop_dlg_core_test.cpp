/*
 * Tests the dialogs that disable their owner windows during long work: CStopDlgCore for running
 * scripts and CCancelDlg for progress, with the percentage and the bar that the latter draws. The
 * working code polls Check_Stop or CheckCancel, and a click on the button turns the answer from 0
 * to 1. The owners are disabled from construction until DestroyWindow or the destructor, and with
 * nested stop dialogs until the outermost one ends.
 */
#include "host/frame/dialogs/cancel_dlg.h"
#include "host/frame/dialogs/progress_bar.h"
#include "host/frame/dialogs/progress_percent.h"
#include "host/frame/dialogs/stop_dlg_core.h"
#include "qt_application_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <memory>

namespace {

using namespace qel::host;
using qel::host::test::QtWidgetTest;

// Supplies a shown main window with owner_ as its central widget, so a test can see that a dialog
// given the inner widget disables the window around it as well.
class StopDialogTest : public QtWidgetTest {
protected:
    void SetUp() override {
        QtWidgetTest::SetUp();
        main_ = std::make_unique<QMainWindow>();
        main_->resize(600, 400);
        main_->show();
        owner_ = new QWidget(main_.get());
        main_->setCentralWidget(owner_);
    }
    void TearDown() override {
        // Deletes owner_ too, as its child, while the base fixture is still set up.
        main_.reset();
        QtWidgetTest::TearDown();
    }
    std::unique_ptr<QMainWindow> main_;
    QWidget* owner_ = nullptr;
};

TEST_F(StopDialogTest, StopIsSeenWithAnEmptyQueueAndOwnersComeBack) {
    {
        CStopDlgCore dialog(owner_, "Script running");
        // The constructor already disables the windows, before Create shows anything.
        EXPECT_FALSE(main_->isEnabled());
        ASSERT_EQ(dialog.Create(), 1);
        EXPECT_EQ(dialog.windowTitle(), "Script running");
        EXPECT_TRUE(dialog.isEnabled());
        EXPECT_EQ(dialog.Check_Stop(), 0);
        QTest::mouseClick(dialog.StopButton(), Qt::LeftButton);
        QApplication::processEvents();  // nothing waits any more
        // The click's events are used up by now, so the answer must come from a remembered stop.
        // Asking again still gives 1.
        EXPECT_EQ(dialog.Check_Stop(), 1);
        EXPECT_EQ(dialog.Check_Stop(), 1);
        EXPECT_FALSE(dialog.isVisible());
        // A stop hides the dialog but does not give the windows back; that waits for
        // DestroyWindow.
        EXPECT_FALSE(main_->isEnabled());
        dialog.DestroyWindow();
        EXPECT_TRUE(main_->isEnabled());
        EXPECT_TRUE(owner_->isEnabled());
    }
    {
        // Gone without DestroyWindow: the guard enables the owners.
        CStopDlgCore dialog(owner_, "");
        dialog.Create();
        // An empty title is replaced by this default.
        EXPECT_EQ(dialog.windowTitle(), "Running...");
        EXPECT_FALSE(owner_->isEnabled());
    }
    EXPECT_TRUE(main_->isEnabled());
    EXPECT_TRUE(owner_->isEnabled());
}

// A macro's stop dialog for one line inside a script's: its end leaves the
// windows disabled while the script's dialog still shows.
TEST_F(StopDialogTest, OnlyTheOutermostOfNestedDialogsEnablesTheWindows) {
    CStopDlgCore script(owner_, "Script running");
    script.Create();
    // The second round shows that ending one inner dialog leaves the nesting intact for the next.
    for (int line = 0; line < 2; ++line) {
        SCOPED_TRACE(line);
        CStopDlgCore macro(owner_, "Macro running");
        macro.Create();
        EXPECT_FALSE(main_->isEnabled());
        macro.DestroyWindow();
        EXPECT_FALSE(main_->isEnabled());
        EXPECT_FALSE(owner_->isEnabled());
    }
    {
        // Gone without DestroyWindow, the inner guard holds nothing longer.
        CStopDlgCore macro(owner_, "");
        macro.Create();
    }
    EXPECT_FALSE(main_->isEnabled());
    EXPECT_FALSE(owner_->isEnabled());
    qel::host::test::saveScreenshot(*main_, "nested-stop-dialogs.png");
    script.DestroyWindow();
    EXPECT_TRUE(main_->isEnabled());
    EXPECT_TRUE(owner_->isEnabled());
}

TEST_F(StopDialogTest, ProgressOwnerReEnabledAfterCancel) {
    {
        CCancelDlg dialog("Saving", "Saving the disassembly", 1000, owner_);
        EXPECT_FALSE(owner_->isEnabled());
        EXPECT_EQ(dialog.CheckCancel(100), 0);
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.CheckCancel(200), 1);
        EXPECT_FALSE(dialog.isVisible());
    }
    // The cancel dialog has no explicit end here: leaving the scope enables the owner.
    EXPECT_TRUE(owner_->isEnabled());
}

TEST_F(StopDialogTest, EqualPercentagesDrawNothingAndNoBarWithoutTotal) {
    // update answers a percentage only when it differs from the last one given, so the caller
    // repaints only on a change. In the large case below, 30,000,000 times 100 is 3,000,000,000,
    // more than a signed 32-bit integer holds.
    ProgressPercent percent(1000);
    EXPECT_EQ(percent.update(0), 0);
    EXPECT_EQ(percent.update(5), std::nullopt);   // still 0 %
    // Percentages are cut, not rounded: 10 of 1000 is 1, and 19 of 1000 is 1.9, which is still 1.
    EXPECT_EQ(percent.update(10), 1);
    EXPECT_EQ(percent.update(19), std::nullopt);
    // A total of 0 answers 0 instead of dividing by it, while a negative total means there is no
    // percentage at all.
    EXPECT_EQ(ProgressPercent(0).update(50), 0);
    EXPECT_EQ(ProgressPercent(-1).update(50), std::nullopt);
    // Large positions do not overflow the percentage.
    EXPECT_EQ(ProgressPercent(40'000'000).update(30'000'000), 75);

    CCancelDlg dialog("Upload", "Uploading", 400, owner_);
    dialog.CheckCancel(200);
    // 200 of 400 is 50 %. 201 and 203 give 50.25 and 50.75, both cut to 50, so the count must not
    // move.
    const int paints = dialog.PaintCount();
    dialog.CheckCancel(201);
    dialog.CheckCancel(203);
    EXPECT_EQ(dialog.PaintCount(), paints);
    EXPECT_EQ(dialog.Bar()->percent(), 50);
    qel::host::test::saveScreenshot(dialog, "cancel-dialog.png");

    CCancelDlg noBar("Upload", nullptr, -1, owner_);
    EXPECT_FALSE(noBar.Bar()->isVisible());
    noBar.CheckCancel(50);
    EXPECT_EQ(noBar.Bar()->paintCount(), 0);
}

TEST_F(StopDialogTest, NoneAndAllDoneDrawOnePartOnly) {
    struct Case {
        int percent;
        QColor background, text;
    };
    // At 0 % the text is blue on white, at 100 % white on blue; each end must show no trace of the
    // other part's background.
    for (const Case& c : {Case{0, Qt::white, QColor(0, 0, 255)}, Case{100, QColor(0, 0, 255), Qt::white}}) {
        ProgressBar bar;
        bar.resize(200, 24);
        bar.setPercent(c.percent);
        const QImage image = bar.grab().toImage();
        QSet<QRgb> colours;
        int backgroundPixels = 0;
        int textPixels = 0;
        // The outermost pixel on each side is left out, here and in the area computed below.
        for (int y = 1; y < image.height() - 1; ++y) {
            for (int x = 1; x < image.width() - 1; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                colours.insert(pixel.rgb());
                if (pixel == c.background) ++backgroundPixels;
                // Blue is 255 in both colours and cannot tell them apart, so only red and green
                // are compared. The margin of 60 also counts edge pixels close to the text's
                // colour.
                if (std::abs(pixel.red() - c.text.red()) < 60 &&
                    std::abs(pixel.green() - c.text.green()) < 60)
                    ++textPixels;
            }
        }
        EXPECT_TRUE(colours.contains(c.background.rgb())) << c.percent;
        EXPECT_GT(textPixels, 5) << c.percent;
        // Everything else is the text's antialiasing between the two.
        EXPECT_GT(backgroundPixels, (image.width() - 2) * (image.height() - 2) * 3 / 4) << c.percent;
        for (QRgb rgb : colours) {
            const QColor colour(rgb);
            // Each blend of white and this blue keeps blue at 255, so a lower value would reveal a
            // third colour.
            EXPECT_EQ(colour.blue(), 255) << c.percent << " " << colour.name().toStdString();
        }
    }
}

}  // namespace
