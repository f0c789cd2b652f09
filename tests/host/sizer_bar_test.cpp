/*
 * Checks the sizing rules of a form with a splitter, and of the frame that wraps a form, by laying
 * out real widgets and reading their geometry. The first two tests build the same form, show it
 * and process events, since geometry is only final after that. Mouse drags are then played on the
 * splitter handle to see where the neighbours' limits stop it and what Escape restores. The last
 * test puts a frame into an MDI area and compares its size with and without a stored window size.
 */
#include "host/frame/profile/profile_functions.h"
#include "host/frame/views/sizer_bar.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "qt_application_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QSplitterHandle>
#include <QTest>
#include <QVBoxLayout>

namespace {

using qel::host::test::QtWidgetTest;

// The break-point form's opening: margins of 7; a row of the file label and
// the combo box (each sized to fit, 4 pixels apart); 7 pixels below it the
// list (control 271), which takes the rest; beside it, behind a sizer bar,
// a panel of its own limits.
struct BreakPointForm {
    // The widgets are created without a parent. Adding them to the layouts and the splitter hands
    // them to form, which is a plain member, so destroying the struct frees them all.
    BreakPointForm() {
        auto* outer = new QVBoxLayout(&form);
        outer->setContentsMargins(7, 7, 7, 7);
        outer->setSpacing(0);
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        label = new QLabel("File:");
        combo = new QComboBox;
        combo->addItem("main.c");
        row->addWidget(label);
        row->addWidget(combo);
        // The stretch takes the spare width of the row, so the label and the combo box stay side
        // by side at the left instead of being pulled apart.
        row->addStretch(1);
        outer->addLayout(row);
        outer->addSpacing(7);
        splitter = new CSizerBar(Qt::Horizontal);
        list = new QListWidget;
        list->setMinimumWidth(80);
        panel = new QWidget;
        panel->setMinimumWidth(60);
        panel->setMaximumWidth(200);
        splitter->addWidget(list);
        splitter->addWidget(panel);
        // Only the splitter has a stretch factor, so it alone grows with the height of the form.
        outer->addWidget(splitter, 1);
    }
    QWidget form;
    QLabel* label;
    QComboBox* combo;
    CSizerBar* splitter;
    QListWidget* list;
    QWidget* panel;
};

class SizeableFormTest : public QtWidgetTest {};

TEST_F(SizeableFormTest, FixedRestAndMinimumSizes) {
    BreakPointForm bp;
    bp.form.resize(500, 300);
    bp.form.show();
    QApplication::processEvents();
    EXPECT_EQ(bp.label->geometry().topLeft(), QPoint(7, 7));
    // QRect::right() is the last pixel inside the rectangle, so the next free pixel is right() +
    // 1; the row's spacing of 4 comes on top.
    EXPECT_EQ(bp.combo->geometry().left(), bp.label->geometry().right() + 1 + 4);
    // The list takes the rest of the height, 7 pixels below the row.
    const int rowBottom = std::max(bp.label->geometry().bottom(), bp.combo->geometry().bottom());
    EXPECT_EQ(bp.splitter->geometry().top(), rowBottom + 1 + 7);
    // In a form 300 high the bottom margin takes pixels 293 to 299, which leaves 292 as the last
    // one of the splitter.
    EXPECT_EQ(bp.splitter->geometry().bottom(), 300 - 7 - 1);
    // The form cannot get smaller than its parts allow.
    EXPECT_GE(bp.form.minimumSizeHint().width(), 7 + 80 + 60 + 7);
}

TEST_F(SizeableFormTest, SizerDragStopsAtTheNeighboursLimitsAndEscapeRestores) {
    BreakPointForm bp;
    bp.form.resize(500, 300);
    bp.form.show();
    QApplication::processEvents();
    QSplitterHandle* handle = bp.splitter->handle(1);
    // The form's 500 pixels less two margins of 7 leave 486; the two parts take 482 of them and
    // the handle the other 4. Every expected pair below adds up to 482 too.
    const QList<int> before{300, 182};
    bp.splitter->setSizes(before);
    ASSERT_EQ(bp.splitter->sizes(), before);

    struct Case {
        int dx;
        int panelMaximum;
        QList<int> sizes;
    };
    const Case cases[] = {
        {-1000, 1000, {80, 402}},  // the list stops at its minimum
        {-1000, 200, {282, 200}},  // the panel stops at its maximum
        {1000, 200, {422, 60}},    // the panel stops at its minimum
    };
    for (const Case& c : cases) {
        // The maximum is set before the sizes, so each case starts from 300 and 182 under its own
        // limits. With 200 the panel can grow by 18 at most, so the list stops at 282.
        bp.panel->setMaximumWidth(c.panelMaximum);
        bp.splitter->setSizes(before);
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(c.dx, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(c.dx, 0));
        EXPECT_EQ(bp.splitter->sizes(), c.sizes) << c.dx << " " << c.panelMaximum;
    }
    bp.splitter->setSizes(before);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(-40, 0));
    EXPECT_NE(bp.splitter->sizes(), before);
    // The button is still down here, so Escape has to end the drag by itself and put back the
    // sizes from before the press.
    QTest::keyClick(handle, Qt::Key_Escape);
    EXPECT_EQ(bp.splitter->sizes(), before);
    EXPECT_FALSE(bp.splitter->isDragging());
    // The rest of the gesture arrives after the cancel and must not start moving the bar again.
    QTest::mouseMove(handle, grip + QPoint(-60, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(-60, 0));
    EXPECT_EQ(bp.splitter->sizes(), before);
    qel::host::test::saveScreenshot(bp.form, "break-point-form.png");
}

TEST_F(SizeableFormTest, FrameShrinksToTheFormOnlyWithoutASavedSize) {
    class FormFrame : public CVqbCoreWnd {
    public:
        FormFrame() { m_strWndName = "BreakWindow"; }
    };
    QMdiArea area;
    area.resize(900, 700);
    // The null pass is the case without a stored size, the other one stores 800 by 600.
    for (const char* saved : {static_cast<const char*>(nullptr), "800,600"}) {
        AfxWriteProfileString("BreakWindow", "WindowSize", saved, nullptr);
        auto* frame = new FormFrame;
        area.addSubWindow(frame);
        auto* form = new QWidget;
        form->setMinimumSize(200, 120);
        form->setMaximumSize(240, 150);
        frame->SetView(form);
        ASSERT_EQ(frame->OnCreate(), 0);
        frame->resize(800, 600);
        frame->FitToFormUnlessSaved();
        if (saved) {
            EXPECT_EQ(frame->size(), QSize(800, 600));
        } else {
            // The form allows 240 by 150 at most. The looser bounds leave room for the frame's own
            // border and title, whose size depends on the style.
            EXPECT_LT(frame->width(), 400);
            EXPECT_LT(frame->height(), 300);
        }
        // removeSubWindow only takes the frame out of the area and does not delete it, so the
        // delete that follows is needed.
        area.removeSubWindow(frame);
        delete frame;
    }
}

}  // namespace
