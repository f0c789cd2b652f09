// The ASM watch view under the mouse: the Expression column's border
// dragged, rows chosen by a press, the radix cycled by a double click.
#include "tests/host/frame/frame_target_fixture.h"

#include "host/datawin/asmwatch/watch_view.h"

#include <QTest>

namespace qel::host::test {
namespace {

class WatchViewMouseTest : public FrameTargetTest {};

TEST_P(WatchViewMouseTest, TheExpressionBorderFollowsTheMouseWithinItsLimit) {
    ASSERT_TRUE(connect({}));
    CWatchView view;
    view.resize(640, 260);
    view.show();
    // Mouse events go to the viewport, in whose pixels Columns() gives its edges; the key presses
    // in the next test go to the view itself.
    QWidget* area = view.viewport();
    const auto expression = view.Columns()[CWatchView::kExpression];
    const int cw = view.CharWidth();
    ASSERT_EQ(expression.right - expression.left, 16 * cw);

    // The border can be gripped from either side: this press is 2 pixels to its right, the next
    // drag starts 2 pixels to its left.
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(expression.right + 2, 5));
    QTest::mouseMove(area, QPoint(0, 5));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(0, 5));
    // At most to its left edge plus a character and 3 pixels.
    EXPECT_EQ(view.Model().layout().expressionWidth, (cw + 3) / cw);

    // The first drag moved the border, so it is read again; the earlier copy still serves for the
    // left edge. With 8-pixel characters, a left edge of 0 and the border now at 8, the drag to
    // 168 gives 168 / 8 = 21 characters.
    const int border = view.Columns()[CWatchView::kExpression].right;
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(border - 2, 5));
    QTest::mouseMove(area, QPoint(border + 20 * cw, 5));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(border + 20 * cw, 5));
    EXPECT_EQ(view.Model().layout().expressionWidth, (border + 20 * cw - expression.left) / cw);
}

TEST_P(WatchViewMouseTest, APressChoosesTheRowAndADoubleClickCyclesTheRadix) {
    ASSERT_TRUE(connect({}));
    CWatchView view;
    view.resize(640, 260);
    view.show();
    for (const char* address : {"1002", "1001", "1000"})
        view.Model().InsertMemWatch(address, WatchSizeCode::Byte, WatchRadix::Hex);
    // With rows 20 pixels high this is 50: one height lies above the rows, row 0 takes 20 to 39
    // and row 1 takes 40 to 59.
    const int y = view.RowHeight() * 2 + view.RowHeight() / 2;  // the second row
    const auto columns = view.Columns();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(columns[CWatchView::kData].left + 20, y));
    EXPECT_EQ(view.Model().cursorRow(), 1);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(columns[CWatchView::kRadix].left + 4, y));
    EXPECT_EQ(view.Model().row(1).point.radix, WatchRadix::Dec);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.Model().cursorRow(), 2);
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(view.Model().entryCount(), 2);
}

// TEST_P bodies run only for the values listed here, so each test runs once, over TCP.
INSTANTIATE_TEST_SUITE_P(Links, WatchViewMouseTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
