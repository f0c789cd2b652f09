// Draws a trace time chart with Qt over a `TimeChart`: the header cells,
// the dotted row guides, the grid with its step numbers, bars along a row,
// connectors between two rows, round marks on a row, the three vertical
// marks and the inverted line of a drag in progress. The caller says what
// lies in which row; every shape that can show a tip is recorded in a
// `ChartTipAreas` that the caller empties at the start of each paint.
#pragma once

#include "addins/rtos/kntrace/time_chart.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QPainter;
class QWidget;

namespace qel::rtos {

// A COLORREF (0x00BBGGRR) as a Qt colour.
QColor colorFromRef(std::uint32_t ref);

// The places of the last paint where a tip can show: each a rectangle, the
// kind of what was drawn there and a pointer to it (the caller's).
struct ChartTipArea {
    QRect rect;
    std::uint32_t kind = 0;
    const void* record = nullptr;
};

class ChartTipAreas {
public:
    void clear() { areas_.clear(); }
    void add(const QRect& rect, std::uint32_t kind, const void* record) { areas_.push_back({rect, kind, record}); }
    const std::vector<ChartTipArea>& areas() const { return areas_; }
    // The area holding the point; of overlapping ones the one added last.
    std::optional<ChartTipArea> hitTest(int x, int y) const;

private:
    std::vector<ChartTipArea> areas_;
};

class TimeChartPainter {
public:
    // `rowCount` is the number of rows the chart has (the last row's bottom
    // ends the vertical lines); `widget` gives the style of the header
    // cells.
    TimeChartPainter(QPainter& painter, const TimeChart& chart, std::size_t rowCount, ChartTipAreas& tips,
                     const QWidget* widget = nullptr);

    // A raised header or name cell with its text.
    void cell(const QRect& rect, const QString& text);
    // Inverts what lies in the rectangle (hidden rows' name cells).
    void invert(const QRect& rect);
    // Fills the chart's part of a shown row (a row's background, or the
    // blanking of a hidden row).
    void fillRow(std::size_t row, const QColor& colour);
    // A dotted line through a shown row's middle across the chart.
    void rowGuide(std::size_t row, const QColor& colour);
    // Dotted vertical lines at every grid time inside the display, each
    // numbered in `textColour` with its step count from `anchor` at the top
    // of the header.
    void grid(double anchor, const QColor& colour, const QColor& textColour);
    // A bar along a shown row from `begin` to `end` (the trace's last time
    // while end is 0), `halfHeight` above and below the row's middle; its
    // rectangle is recorded with the kind and record (none for a null
    // record: a mark drawn over a bar). False when nothing of it was in the
    // chart or the row is not shown.
    bool bar(std::size_t row, double begin, double end, int halfHeight, const QColor& colour,
             Qt::BrushStyle style, std::uint32_t kind, const void* record);
    // A 1-pixel line at `time` from one row's middle to another's, kept to
    // the band between the header and `clientBottom`; nothing when the time
    // lies outside the chart or both ends lie on one side of the band.
    void connector(double time, std::size_t fromRow, std::size_t toRow, int clientBottom, const QColor& colour,
                   Qt::PenStyle style);
    // A rounded mark on a shown row at `time`, `halfWidth` to each side and
    // `halfHeight` above and below the middle, outlined and filled; its
    // rectangle is recorded. False when it was not drawn.
    bool roundMark(std::size_t row, double time, int halfWidth, int halfHeight, const QColor& outline,
                   const QColor& fill, std::uint32_t kind, const void* record);
    // The start mark, end mark and indicator in that order, each a solid
    // line from the header's bottom to the last row's bottom while its time
    // lies in the display.
    void marks(const TimeChart::MarkTimes& times, const std::array<QColor, 3>& colours);
    // A 2-pixel inverted line at x from top to bottom: a drag in progress,
    // drawn over the finished paint.
    void dragLine(int x, int top, int bottom);

    // The last row's bottom (where the vertical lines end).
    int rowsBottom() const;

private:
    // Sets a 1-pixel pen unless the painter has it already.
    void usePen(const QColor& colour, Qt::PenStyle style);
    // A solid vertical line; in a dense chart many fall on one pixel
    // column, and only what is not yet drawn there in that colour is
    // filled.
    void solidColumn(int x, int top, int bottom, const QColor& colour);

    QPainter& painter_;
    const TimeChart& chart_;
    std::size_t rowCount_;
    ChartTipAreas& tips_;
    const QWidget* widget_;
    // Per chart pixel column, the span solid lines of `columnColour_` cover.
    std::vector<std::pair<int, int>> columns_;
    QRgb columnColour_ = 0;
};

}  // namespace qel::rtos
