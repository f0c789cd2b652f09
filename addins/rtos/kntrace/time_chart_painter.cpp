/*
 * Paints the parts of a time chart with Qt, taking positions from a TimeChart that it never
 * changes. Shapes outside the chart or on rows not shown are skipped, and bars and round marks
 * that are drawn also leave their rectangle in the caller's tip areas, where a later hit test
 * finds them. Drawing order therefore matters twice: later shapes cover earlier ones and also win
 * the hit test. Two caches keep dense charts fast, one of ready-made mark images shared by all
 * painters and one of the pixel columns this painter has already filled.
 */
#include "addins/rtos/kntrace/time_chart_painter.h"

#include "host/frame/controls/draw_3d.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

namespace qel::rtos {

namespace {

// The rectangle of a GDI-style box whose right and bottom edges are
// outside it.
QRect box(int left, int top, int right, int bottom) {
    // This QRect constructor takes width and height, so a box from 10 to 14 covers columns 10 to
    // 13. Reversed edges give an empty box instead of a negative size.
    return QRect(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
}

// A round mark of one size and pair of colours, drawn once and stamped
// wherever it goes: thousands of marks in one paint would otherwise each
// be a path of their own.
const QImage& roundMarkStamp(QSize size, qreal radius, const QColor& outline, const QColor& fill) {
    using Key = std::tuple<int, int, int, QRgb, QRgb>;
    // The returned reference points into this map and lasts until a later call clears it, so use
    // it at once.
    static std::map<Key, QImage> stamps;
    // The radius is doubled to keep its half steps in an int key: 7.5 becomes 15.
    const Key key{size.width(), size.height(), static_cast<int>(radius * 2), outline.rgba(), fill.rgba()};
    const auto found = stamps.find(key);
    if (found != stamps.end()) return found->second;
    // Colours and row heights can change over time; emptying the map limits how many images it
    // holds.
    if (stamps.size() > 256) stamps.clear();
    QImage stamp(size, QImage::Format_ARGB32_Premultiplied);
    stamp.fill(Qt::transparent);
    QPainter painter(&stamp);
    painter.setPen(QPen(outline, 1, Qt::SolidLine));
    painter.setBrush(fill);
    // A 1-pixel outline reaches one pixel beyond the rectangle's width and height, so the
    // rectangle is shrunk to keep the right and bottom edges inside the image.
    painter.drawRoundedRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1), radius, radius);
    // Painting has to end before the image is copied into the map.
    painter.end();
    return stamps.emplace(key, stamp).first->second;
}

}  // namespace

// The low byte is red: 0x000080FF gives red 255, green 128, blue 0.
QColor colorFromRef(std::uint32_t ref) {
    return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
                  static_cast<int>((ref >> 16) & 0xFF));
}

std::optional<ChartTipArea> ChartTipAreas::hitTest(int x, int y) const {
    for (auto area = areas_.rbegin(); area != areas_.rend(); ++area)
        if (area->rect.contains(x, y)) return *area;
    return std::nullopt;
}

// The painter, chart and tip areas are held by reference and must outlive this object.
TimeChartPainter::TimeChartPainter(QPainter& painter, const TimeChart& chart, std::size_t rowCount,
                                   ChartTipAreas& tips, const QWidget* widget)
    : painter_(painter), chart_(chart), rowCount_(rowCount), tips_(tips), widget_(widget) {}

// Keeps one covered span per column for one colour at a time. Only lines drawn here are noted, so
// draw solid connectors together, with no other shape painted over them in between.
void TimeChartPainter::solidColumn(int x, int top, int bottom, const QColor& colour) {
    const auto fill = [&](int from, int to) {
        if (from <= to) painter_.fillRect(QRect(x, from, 1, to - from + 1), colour);
    };
    const long long index = static_cast<long long>(x) - chart_.chartLeft();
    if (index < 0 || index > chart_.chartRight() - chart_.chartLeft()) {
        fill(top, bottom);
        return;
    }
    if (columns_.empty() || columnColour_ != colour.rgba()) {
        // The span 1 to 0 marks a column as empty. A new colour forgets all spans, so grouping
        // lines by colour saves the most work.
        columns_.assign(static_cast<std::size_t>(chart_.chartRight() - chart_.chartLeft() + 1), {1, 0});
        columnColour_ = colour.rgba();
    }
    auto& [drawnTop, drawnBottom] = columns_[static_cast<std::size_t>(index)];
    if (drawnTop > drawnBottom || bottom < drawnTop - 1 || top > drawnBottom + 1) {
        // Nothing drawn here yet, or apart from what was: the whole line;
        // the part kept is the first.
        fill(top, bottom);
        if (drawnTop > drawnBottom) drawnTop = top, drawnBottom = bottom;
        return;
    }
    // Overlapping or touching spans merge: with 20 to 50 drawn, a line from 40 to 80 fills only 51
    // to 80 and the column then holds 20 to 80.
    fill(top, drawnTop - 1);
    fill(drawnBottom + 1, bottom);
    drawnTop = std::min(drawnTop, top);
    drawnBottom = std::max(drawnBottom, bottom);
}

void TimeChartPainter::usePen(const QColor& colour, Qt::PenStyle style) {
    const QPen& pen = painter_.pen();
    if (pen.color() == colour && pen.style() == style && pen.width() == 1) return;
    painter_.setPen(QPen(colour, 1, style));
}

int TimeChartPainter::rowsBottom() const { return chart_.rowsBottom(rowCount_); }

void TimeChartPainter::cell(const QRect& rect, const QString& text) {
    CDraw3D draw;
    draw.Draw3DButton(&painter_, rect, text, 0, 0, widget_);
}

void TimeChartPainter::invert(const QRect& rect) {
    const QPainter::CompositionMode mode = painter_.compositionMode();
    // XOR with white flips each colour bit, so inverting the same rectangle twice restores it. The
    // old mode must come back, or later shapes would be XORed too.
    painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter_.fillRect(rect, Qt::white);
    painter_.setCompositionMode(mode);
}

void TimeChartPainter::fillRow(std::size_t row, const QColor& colour) {
    if (!chart_.rowShown(row)) return;
    // Undoes the half height that rowMiddle adds, with the same integer division, so odd heights
    // also meet without gaps.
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
        // drawText takes the baseline, so a y of one ascent puts the text's top at the top of the
        // header.
        painter_.drawText(line.x, metrics.ascent(), QString::number(line.k));
    }
}

bool TimeChartPainter::bar(std::size_t row, double begin, double end, int halfHeight, const QColor& colour,
                           Qt::BrushStyle style, std::uint32_t kind, const void* record) {
    if (!chart_.rowShown(row)) return false;
    const auto span = chart_.barSpan(begin, end);
    if (!span) return false;
    const int y = chart_.rowMiddle(row);
    // The bottom edge is exclusive: a middle of 70 with half height 6 covers 64 to 75.
    const QRect rect = box(span->first, y - halfHeight, span->second, y + halfHeight);
    painter_.fillRect(rect, QBrush(colour, style));
    if (record) tips_.add(rect, kind, record);
    return true;
}

void TimeChartPainter::connector(double time, std::size_t fromRow, std::size_t toRow, int clientBottom,
                                 const QColor& colour, Qt::PenStyle style) {
    const int x = chart_.timeToX(time);
    if (!chart_.xInChart(x)) return;
    // The rows need not be shown. With the header 20 high, ends at -30 and 90 give a line from 20
    // to 90.
    int y1 = chart_.rowMiddle(fromRow);
    int y2 = chart_.rowMiddle(toRow);
    const int top = chart_.rowHeight();
    if (std::max(y1, y2) < top || std::min(y1, y2) > clientBottom) return;
    // The inner max keeps the limits in order when the client is lower than the header, as
    // std::clamp requires.
    y1 = std::clamp(y1, top, std::max(top, clientBottom));
    y2 = std::clamp(y2, top, std::max(top, clientBottom));
    if (style == Qt::SolidLine) {
        solidColumn(x, std::min(y1, y2), std::max(y1, y2), colour);
        return;
    }
    usePen(colour, style);
    painter_.drawLine(x, y1, x, y2);
}

bool TimeChartPainter::roundMark(std::size_t row, double time, int halfWidth, int halfHeight, const QColor& outline,
                                 const QColor& fill, std::uint32_t kind, const void* record) {
    const int x = chart_.timeToX(time);
    if (!chart_.xInChart(x) || !chart_.rowShown(row)) return false;
    const int y = chart_.rowMiddle(row);
    const QRect rect = box(x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight);
    // An empty size would give an image that can't be painted on.
    if (!rect.isEmpty())
        painter_.drawImage(rect.topLeft(), roundMarkStamp(rect.size(), chart_.rowHeight() / 2.0, outline, fill));
    // Unlike in bar, a null record is stored as well.
    tips_.add(rect, kind, record);
    return true;
}

void TimeChartPainter::marks(const TimeChart::MarkTimes& times, const std::array<QColor, 3>& colours) {
    const int bottom = rowsBottom();
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (!times[i] || !chart_.inDisplay(*times[i])) continue;
        const int x = chart_.timeToX(*times[i]);
        // The + 1 includes the bottom pixel: from 20 to 120 the line is 101 pixels high.
        painter_.fillRect(QRect(x, chart_.rowHeight(), 1, std::max(bottom - chart_.rowHeight() + 1, 0)), colours[i]);
    }
}

// Covers columns x - 1 and x; drawing it again at the same place removes it.
void TimeChartPainter::dragLine(int x, int top, int bottom) { invert(box(x - 1, top, x + 1, bottom)); }

}  // namespace qel::rtos
