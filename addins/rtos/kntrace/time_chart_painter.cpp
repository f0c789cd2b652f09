#include "addins/rtos/kntrace/time_chart_painter.h"

#include "host/frame/controls/draw_3d.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace qel::rtos {

namespace {

// The rectangle of a GDI-style box whose right and bottom edges are
// outside it.
QRect box(int left, int top, int right, int bottom) {
    return QRect(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
}

}  // namespace

QColor colorFromRef(std::uint32_t ref) {
    return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
                  static_cast<int>((ref >> 16) & 0xFF));
}

std::optional<ChartTipArea> ChartTipAreas::hitTest(int x, int y) const {
    for (auto area = areas_.rbegin(); area != areas_.rend(); ++area)
        if (area->rect.contains(x, y)) return *area;
    return std::nullopt;
}

TimeChartPainter::TimeChartPainter(QPainter& painter, const TimeChart& chart, std::size_t rowCount,
                                   ChartTipAreas& tips, const QWidget* widget)
    : painter_(painter), chart_(chart), rowCount_(rowCount), tips_(tips), widget_(widget) {}

int TimeChartPainter::rowsBottom() const { return chart_.rowsBottom(rowCount_); }

void TimeChartPainter::cell(const QRect& rect, const QString& text) {
    CDraw3D draw;
    draw.Draw3DButton(&painter_, rect, text, 0, 0, widget_);
}

void TimeChartPainter::invert(const QRect& rect) {
    const QPainter::CompositionMode mode = painter_.compositionMode();
    painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter_.fillRect(rect, Qt::white);
    painter_.setCompositionMode(mode);
}

void TimeChartPainter::fillRow(std::size_t row, const QColor& colour) {
    if (!chart_.rowShown(row)) return;
    const int top = chart_.rowMiddle(row) - chart_.rowHeight() / 2;
    painter_.fillRect(box(chart_.chartLeft(), top, chart_.chartRight(), top + chart_.rowHeight()), colour);
}

void TimeChartPainter::rowGuide(std::size_t row, const QColor& colour) {
    if (!chart_.rowShown(row)) return;
    painter_.setPen(QPen(colour, 1, Qt::DotLine));
    const int y = chart_.rowMiddle(row);
    painter_.drawLine(chart_.chartLeft(), y, chart_.chartRight(), y);
}

void TimeChartPainter::grid(double anchor, const QColor& colour, const QColor& textColour) {
    const QFontMetrics metrics(painter_.font());
    const int bottom = rowsBottom();
    for (const TimeChart::GridLine& line : chart_.gridLines(anchor)) {
        if (!chart_.xInChart(line.x)) continue;
        painter_.setPen(QPen(colour, 1, Qt::DotLine));
        painter_.drawLine(line.x, chart_.rowHeight(), line.x, bottom);
        painter_.setPen(textColour);
        painter_.drawText(line.x, metrics.ascent(), QString::number(line.k));
    }
}

bool TimeChartPainter::bar(std::size_t row, double begin, double end, int halfHeight, const QColor& colour,
                           Qt::BrushStyle style, std::uint32_t kind, const void* record) {
    if (!chart_.rowShown(row)) return false;
    const auto span = chart_.barSpan(begin, end);
    if (!span) return false;
    const int y = chart_.rowMiddle(row);
    const QRect rect = box(span->first, y - halfHeight, span->second, y + halfHeight);
    painter_.fillRect(rect, QBrush(colour, style));
    if (record) tips_.add(rect, kind, record);
    return true;
}

void TimeChartPainter::connector(double time, std::size_t fromRow, std::size_t toRow, int clientBottom,
                                 const QColor& colour, Qt::PenStyle style) {
    const int x = chart_.timeToX(time);
    if (!chart_.xInChart(x)) return;
    int y1 = chart_.rowMiddle(fromRow);
    int y2 = chart_.rowMiddle(toRow);
    const int top = chart_.rowHeight();
    if (std::max(y1, y2) < top || std::min(y1, y2) > clientBottom) return;
    y1 = std::clamp(y1, top, std::max(top, clientBottom));
    y2 = std::clamp(y2, top, std::max(top, clientBottom));
    painter_.setPen(QPen(colour, 1, style));
    painter_.drawLine(x, y1, x, y2);
}

bool TimeChartPainter::roundMark(std::size_t row, double time, int halfWidth, int halfHeight, const QColor& outline,
                                 const QColor& fill, std::uint32_t kind, const void* record) {
    const int x = chart_.timeToX(time);
    if (!chart_.xInChart(x) || !chart_.rowShown(row)) return false;
    const int y = chart_.rowMiddle(row);
    const QRect rect = box(x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight);
    painter_.setPen(QPen(outline, 1, Qt::SolidLine));
    painter_.setBrush(fill);
    const qreal radius = chart_.rowHeight() / 2.0;
    painter_.drawRoundedRect(rect.adjusted(0, 0, -1, -1), radius, radius);
    painter_.setBrush(Qt::NoBrush);
    tips_.add(rect, kind, record);
    return true;
}

void TimeChartPainter::marks(const TimeChart::MarkTimes& times, const std::array<QColor, 3>& colours) {
    const int bottom = rowsBottom();
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (!times[i] || !chart_.inDisplay(*times[i])) continue;
        const int x = chart_.timeToX(*times[i]);
        painter_.setPen(QPen(colours[i], 1, Qt::SolidLine));
        painter_.drawLine(x, chart_.rowHeight(), x, bottom);
    }
}

void TimeChartPainter::dragLine(int x, int top, int bottom) { invert(box(x - 1, top, x + 1, bottom)); }

}  // namespace qel::rtos
