// The time chart's painter on an image: bars land where the chart's
// arithmetic puts them and leave tip areas, hidden parts stay unrecorded,
// connectors keep to the rows' band, the marks cross every row, and a drag
// line inverts what lies under it.
#include "addins/rtos/kntrace/time_chart_painter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace qel::rtos {
namespace {

constexpr int kRow = 20;
int argc = 1;
char programName[] = "rtos_tests";
char* argv[] = {programName, nullptr};

class TimeChartPainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QApplication::instance()) application_ = std::make_unique<QApplication>(argc, argv);
        image_.fill(Qt::white);
        chart_.setChart(100, 501);  // 400 pixels for 1000 cycles at scale 2.5
        chart_.startAt(0.0, 1000.0, 400.0);
        chart_.setRowHeight(kRow);
        chart_.setClientHeight(image_.height());
    }
    QRgb at(int x, int y) const { return image_.pixel(x, y) & 0xFFFFFF; }

    std::unique_ptr<QApplication> application_;
    QImage image_{520, 140, QImage::Format_RGB32};
    TimeChart chart_;
    ChartTipAreas tips_;
};

TEST_F(TimeChartPainterTest, BarsAndRoundMarksLandOnTheirRowsAndLeaveTipAreas) {
    int records[3] = {};
    {
        QPainter painter(&image_);
        TimeChartPainter paint(painter, chart_, 4, tips_);
        EXPECT_TRUE(paint.bar(0, 100.0, 200.0, kRow / 4, Qt::red, Qt::SolidPattern, 10, &records[0]));
        // Past the display end: clamped to the chart's right edge.
        EXPECT_TRUE(paint.bar(1, 300.0, 0.0, kRow / 4, Qt::blue, Qt::SolidPattern, 11, &records[1]));
        // Wholly after the display: nothing, no area.
        EXPECT_FALSE(paint.bar(2, 600.0, 700.0, kRow / 4, Qt::green, Qt::SolidPattern, 10, &records[2]));
        // A row past the ones that fit is not shown.
        EXPECT_FALSE(paint.bar(9, 0.0, 100.0, kRow / 4, Qt::green, Qt::SolidPattern, 10, &records[2]));
        EXPECT_TRUE(paint.roundMark(2, 150.0, 4, kRow / 3, Qt::black, Qt::yellow, 12, &records[2]));
        EXPECT_FALSE(paint.roundMark(2, 900.0, 4, kRow / 3, Qt::black, Qt::yellow, 12, &records[2]));
    }
    ASSERT_EQ(tips_.areas().size(), 3u);
    EXPECT_EQ(tips_.areas()[0].rect, QRect(chart_.timeToX(100.0), 30 - 5, 100, 10));
    EXPECT_EQ(tips_.areas()[1].rect.right(), chart_.chartRight() - 1);
    EXPECT_EQ(at(chart_.timeToX(150.0), 30), QColor(Qt::red).rgb() & 0xFFFFFF);
    EXPECT_EQ(at(chart_.timeToX(350.0), 50), QColor(Qt::blue).rgb() & 0xFFFFFF);
    EXPECT_EQ(at(chart_.timeToX(150.0), 70), QColor(Qt::yellow).rgb() & 0xFFFFFF);
    const auto hit = tips_.hitTest(chart_.timeToX(150.0), 70);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->kind, 12u);
    EXPECT_EQ(hit->record, &records[2]);
    EXPECT_FALSE(tips_.hitTest(chart_.timeToX(150.0), 40));
}

TEST_F(TimeChartPainterTest, OverlappingAreasResolveToTheOneAddedLast) {
    tips_.add(QRect(0, 0, 10, 10), 10, nullptr);
    tips_.add(QRect(5, 5, 10, 10), 12, nullptr);
    EXPECT_EQ(tips_.hitTest(7, 7)->kind, 12u);
    EXPECT_EQ(tips_.hitTest(2, 2)->kind, 10u);
}

TEST_F(TimeChartPainterTest, ConnectorsKeepToTheRowsBandAndMarksCrossEveryRow) {
    chart_.setFirstShownRow(2);
    {
        QPainter painter(&image_);
        TimeChartPainter paint(painter, chart_, 8, tips_);
        // From row 0 (scrolled above the header) to row 3: clamped at the
        // header's bottom.
        paint.connector(200.0, 0, 3, image_.height(), Qt::red, Qt::SolidLine);
        // Both ends above the band: nothing.
        paint.connector(300.0, 0, 1, image_.height(), Qt::blue, Qt::SolidLine);
        paint.marks({0.0, 100.0, std::nullopt}, {QColor(Qt::green), QColor(Qt::magenta), QColor(Qt::cyan)});
    }
    const int x = chart_.timeToX(200.0);
    EXPECT_EQ(at(x, kRow - 1), 0xFFFFFFu);
    EXPECT_EQ(at(x, kRow), QColor(Qt::red).rgb() & 0xFFFFFF);
    EXPECT_EQ(at(x, chart_.rowMiddle(3)), QColor(Qt::red).rgb() & 0xFFFFFF);
    for (int y = kRow; y < image_.height(); y += 7) EXPECT_EQ(at(chart_.timeToX(300.0), y), 0xFFFFFFu) << y;
    EXPECT_EQ(at(chart_.timeToX(0.0), kRow + 3), QColor(Qt::green).rgb() & 0xFFFFFF);
    EXPECT_EQ(at(chart_.timeToX(100.0), image_.height() - 2), QColor(Qt::magenta).rgb() & 0xFFFFFF);
}

// Lines on one pixel column: what each adds to the column is drawn, one
// apart from the others too.
TEST_F(TimeChartPainterTest, LinesSharingAPixelColumnEachShow) {
    {
        QPainter painter(&image_);
        TimeChartPainter paint(painter, chart_, 6, tips_);
        paint.connector(200.0, 0, 1, image_.height(), Qt::red, Qt::SolidLine);  // rows 0-1
        paint.connector(200.0, 1, 2, image_.height(), Qt::red, Qt::SolidLine);  // overlaps, reaches row 2
        paint.connector(200.0, 4, 5, image_.height(), Qt::red, Qt::SolidLine);  // apart
        paint.connector(200.0, 3, 4, image_.height(), Qt::red, Qt::SolidLine);  // joins them
    }
    const int x = chart_.timeToX(200.0);
    for (int y = chart_.rowMiddle(0); y <= chart_.rowMiddle(5); ++y) {
        const bool between = y > chart_.rowMiddle(2) && y < chart_.rowMiddle(3);
        EXPECT_EQ(at(x, y), between ? 0xFFFFFFu : QColor(Qt::red).rgb() & 0xFFFFFF) << y;
    }
    EXPECT_EQ(at(x, chart_.rowMiddle(0) - 1), 0xFFFFFFu);
    EXPECT_EQ(at(x, chart_.rowMiddle(5) + 1), 0xFFFFFFu);
}

TEST_F(TimeChartPainterTest, GridNumbersStepsFromItsAnchorAndADragLineInverts) {
    chart_.setGridTime(100.0);
    {
        QPainter painter(&image_);
        TimeChartPainter paint(painter, chart_, 3, tips_);
        paint.rowGuide(0, Qt::black);
        paint.grid(200.0, Qt::blue, Qt::black);
        paint.dragLine(60, 0, image_.height());
    }
    // Lines at 0, 100, ... 400 (k = -2 .. 2), dotted: some pixel of each
    // is blue.
    for (double t : {0.0, 100.0, 200.0, 300.0, 400.0}) {
        const int x = chart_.timeToX(t);
        bool blue = false;
        for (int y = kRow; y < chart_.rowsBottom(3); ++y) blue = blue || at(x, y) == (QColor(Qt::blue).rgb() & 0xFFFFFF);
        EXPECT_TRUE(blue) << t;
    }
    EXPECT_EQ(at(59, 5), 0u);
    EXPECT_EQ(at(60, 100), 0u);
    EXPECT_EQ(at(61, 100), 0xFFFFFFu);
    std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
    image_.save(QStringLiteral(QEL_TEST_ARTIFACTS) + QStringLiteral("/time-chart-grid.png"));
}

}  // namespace
}  // namespace qel::rtos
