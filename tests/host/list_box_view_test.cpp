/*
 * Drives a CListBoxView with mouse events, resizes and screen grabs. StackView overrides the
 * double-click hook to record each index it is given, so the clicks sent can be compared with the
 * lines reported. Rows go in through the view, while positions, geometry and colours are read from
 * its ListBox().
 */
#include "host/frame/views/list_box_view.h"
#include "qt_application_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <vector>

namespace {

using qel::host::test::QtWidgetTest;

class StackView : public CListBoxView {
public:
    std::vector<int> doubleClicks;
    void OnDblClkItem(int index) override { doubleClicks.push_back(index); }
};

class ListBoxViewTest : public QtWidgetTest {};

TEST_F(ListBoxViewTest, DoubleClickReportsTheSelectedLine) {
    StackView view;
    view.resize(300, 200);
    view.show();
    // In a list that holds nothing, no line is selected.
    QTest::mouseDClick(view.ListBox()->viewport(), Qt::LeftButton, {}, QPoint(50, 150));
    QApplication::processEvents();

    for (const char* frame : {"main()", "run_task(3)", "handler()"}) view.AddString(frame);
    EXPECT_EQ(view.SetItemData(1, 0x1004), 0);
    EXPECT_EQ(view.GetItemData(1), 0x1004u);
    EXPECT_EQ(view.GetCount(), 3);
    const QRect second = view.ListBox()->visualItemRect(view.ListBox()->item(1));
    QTest::mouseDClick(view.ListBox()->viewport(), Qt::LeftButton, {}, second.center());
    QApplication::processEvents();
    // The -1 comes from the double click on the empty list, where the hook is called although no
    // line is selected; the 1 comes from the click at the centre of the second row.
    EXPECT_EQ(view.doubleClicks, (std::vector<int>{-1, 1}));
    EXPECT_EQ(view.GetCurSel(), 1);
    EXPECT_EQ(view.SetCurSel(7), -1);
    EXPECT_EQ(view.GetCurSel(), -1);
    EXPECT_EQ(view.SetItemData(7, 1), -1);
    view.ResetContent();
    EXPECT_EQ(view.GetCount(), 0);
}

TEST_F(ListBoxViewTest, ListCoversTheClientAreaAfterResizing) {
    StackView view;
    view.AddString("main()");
    view.AddString("run_task(3)");
    view.resize(300, 200);
    view.show();
    // Width goes 300, 420, 120 and height 200, 150, 260, so each dimension both grows and shrinks.
    for (const QSize size : {QSize(420, 150), QSize(120, 260)}) {
        view.resize(size);
        EXPECT_EQ(view.ListBox()->geometry(), view.viewport()->rect());
    }
    qel::host::test::saveScreenshot(view, "list-box-view.png");
}

// Each row holds the whole of its text: an underscore drawn below its row
// is painted over by the row under it, and in a selected row, drawn in the
// highlight's text colour over the next row's background, it vanishes.
TEST_F(ListBoxViewTest, ASelectedRowShowsItsUnderscores) {
    for (const int pixels : {10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 24}) {
        StackView view;
        QFont font(QStringLiteral("Monospace"));
        font.setPixelSize(pixels);
        view.SetFont(font, true);
        view.AddString("________");
        // The empty row gives the first one a neighbour below, without which nothing could paint
        // over the underscores.
        view.AddString("");
        view.resize(300, 200);
        view.show();
        EXPECT_EQ(view.SetCurSel(0), 0);
        QApplication::processEvents();
        const QRect selected = view.ListBox()->visualItemRect(view.ListBox()->item(0));
        const QImage image = view.ListBox()->viewport()->grab().toImage();
        const QColor highlight = view.ListBox()->palette().color(QPalette::Highlight);
        // Counts the pixels more than 40 grey levels lighter than the highlight: over a highlight
        // of grey 100, 141 counts and 140 does not. This relies on a selected row's text being
        // lighter than its background.
        int text = 0;
        for (int y = selected.top(); y <= selected.bottom(); ++y)
            for (int x = selected.left(); x <= selected.right(); ++x)
                text += qGray(image.pixel(x, y)) > qGray(highlight.rgb()) + 40;
        EXPECT_GT(text, 0) << "at " << pixels << " pixels the selected row's underscores lie outside it";
        if (pixels == 12) qel::host::test::saveScreenshot(view, "list-box-underscores.png");
    }
}

}  // namespace
