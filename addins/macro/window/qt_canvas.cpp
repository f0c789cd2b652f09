/*
 * Paints a custom window's drawing calls into one image, which is all that lasts between calls.
 * Each operation that needs a QPainter opens its own on that image, so pen, brush, font and clip
 * never leak into the next. Colours, rectangles, text and fonts pass through the converters above
 * the methods first. measure and the text methods share fontFor, so the cell sizes reported belong
 * to the font that is drawn. What falls outside the image is lost, so ensureSize has to grow it
 * before anything is painted there.
 */
#include "addins/macro/window/qt_canvas.h"

#include "addins/macro/window/window_tables.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace qel::macro::window {
namespace {

// Red sits in the low byte, so 0xFF0000 comes out as blue (0, 0, 255); bits above the low 24 are
// ignored.
QColor colourOf(std::uint32_t bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

// CanvasRect excludes its right and bottom edges, while a QRect built from two points includes
// both, hence the minus one: left 0 and right 10 give pixels 0 to 9, width 10.
QRect rectOf(const CanvasRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// The length is passed along because a string_view need not end in a NUL.
QString textOf(std::string_view bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }

// The angle of a point seen from the centre of the box, in sixteenths of
// a degree counter-clockwise from three o'clock.
int angleOf(const CanvasRect& box, CanvasPoint p) {
    // Halves are kept by dividing by 2.0, so a box of odd width still has a true centre.
    const double cx = (box.left + box.right) / 2.0;
    const double cy = (box.top + box.bottom) / 2.0;
    // Screen y grows downwards, so the y difference is turned round to make angles grow
    // counter-clockwise. In a box of 0, 0, 100, 100 the point (50, 0) gives atan2(50, 0), 90
    // degrees, returned as 1440. Results lie from -2880 to 2880.
    return int(std::lround(qRadiansToDegrees(std::atan2(cy - p.y, p.x - cx)) * 16));
}

// Counter-clockwise from start to end, a full turn when they meet.
int spanOf(int start, int end) {
    // From 1440 to 0 the difference is -1440, and one turn of 5760 makes it 4320, or 270 degrees.
    // Equal angles give 5760. From 2880 to -2880 it takes two turns to get above zero, hence a
    // loop and not a single test.
    int span = end - start;
    while (span <= 0) span += 360 * 16;
    return span;
}

// A family name the font owns. Qt's font cache keeps every font it has
// looked up for the life of the process and compares later look-ups with
// their names; a literal's text lies in this library, which is unloaded
// when the desktop that loaded it ends, and the cache would then read it
// there.
QString family(const char* name) { return QString::fromLatin1(name); }

}  // namespace

// Builds the font afresh from the face's generic kind; the face's own name plays no part. A face
// index outside kFaces falls back to monospace.
QFont fontFor(const CanvasFont& font) {
    QFont made;
    const FaceKind kind = font.face >= 0 && std::size_t(font.face) < kFaces.size() ? kFaces[std::size_t(font.face)].kind
                                                                                   : FaceKind::Monospace;
    switch (kind) {
        case FaceKind::Monospace:
            made.setFamily(family("Monospace"));
            made.setStyleHint(QFont::TypeWriter);
            made.setFixedPitch(true);
            break;
        case FaceKind::JapaneseSerif:
            // Qt tries the families in order, so the generic name comes last, for systems without
            // the Japanese fonts.
            made.setFamilies({family("Noto Serif CJK JP"), family("IPAMincho"), family("serif")});
            made.setStyleHint(QFont::Serif);
            break;
        case FaceKind::JapaneseSans:
            made.setFamilies({family("Noto Sans CJK JP"), family("IPAGothic"), family("sans-serif")});
            made.setStyleHint(QFont::SansSerif);
            break;
        case FaceKind::Serif:
            made.setFamily(family("serif"));
            made.setStyleHint(QFont::Serif);
            break;
        case FaceKind::Sans:
            made.setFamily(family("sans-serif"));
            made.setStyleHint(QFont::SansSerif);
            break;
    }
    // Clamped on both sides because the sign carries meaning. A height of 20 becomes 16 pixels,
    // -20 becomes 20 and 0 becomes 13; a height of 1 would divide down to 0, which setPixelSize
    // does not accept, so it is raised to 1.
    const int height = std::clamp(font.height, -kMaxFontHeight, kMaxFontHeight);
    // A positive height is the cell, a negative one the characters alone.
    if (height > 0) made.setPixelSize(std::max(1, height * 4 / 5));
    else if (height < 0) made.setPixelSize(-height);
    else made.setPixelSize(13);
    made.setBold(font.bold);
    made.setItalic(font.italic);
    return made;
}

void QtCanvas::ensureSize(QSize size) {
    // Each dimension takes the larger value: asking for 300 by 50 on a 200 by 100 store gives 300
    // by 100. The 1 by 1 floor keeps the image from being null.
    const QSize wanted = size.expandedTo(image_.size()).expandedTo(QSize(1, 1));
    if (wanted == image_.size()) return;
    QImage grown(wanted, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the added area must be whitened before the old picture
    // is copied to the top left.
    grown.fill(Qt::white);
    QPainter painter(&grown);
    painter.drawImage(0, 0, image_);
    image_ = std::move(grown);
}

FontMetrics QtCanvas::measure(const CanvasFont& font) {
    const QFontMetrics metrics(fontFor(font));
    // Both numbers are held to at least 1, so a cell never has an empty side.
    return {std::max(1, metrics.averageCharWidth()), std::max(1, metrics.height() + metrics.leading())};
}

void QtCanvas::erase() { image_.fill(Qt::white); }

void QtCanvas::fillRect(const CanvasRect& rect, std::uint32_t colour) {
    QPainter painter(&image_);
    painter.fillRect(rectOf(rect), colourOf(colour));
}

void QtCanvas::frameRect(const CanvasRect& rect, std::uint32_t colour) {
    QPainter painter(&image_);
    painter.setPen(colourOf(colour));
    // Qt's outline with a one-pixel pen reaches one pixel past the rectangle's width and height.
    // Taking one off each keeps the frame on the same pixels that fillRect would cover.
    painter.drawRect(rectOf(rect).adjusted(0, 0, -1, -1));
}

void QtCanvas::invertRect(const CanvasRect& rect) {
    QPainter painter(&image_);
    // XOR with white flips every colour bit, so inverting the same rectangle twice brings the old
    // pixels back.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(rectOf(rect), Qt::white);
}

void QtCanvas::line(CanvasPoint from, CanvasPoint to, std::uint32_t pen) {
    QPainter painter(&image_);
    painter.setPen(colourOf(pen));
    painter.drawLine(from.x, from.y, to.x, to.y);
}

// The two points only give directions from the centre and need not lie on the curve. With bounds
// 0, 0, 100, 100, a start of (50, 0) and an end of (0, 50), the arc starts at 1440 and spans 1440:
// the upper left quarter.
void QtCanvas::arc(const CanvasRect& bounds, CanvasPoint start, CanvasPoint end, std::uint32_t pen) {
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colourOf(pen));
    const int a = angleOf(bounds, start);
    painter.drawArc(rectOf(bounds), a, spanOf(a, angleOf(bounds, end)));
}

void QtCanvas::pie(const CanvasRect& bounds, CanvasPoint start, CanvasPoint end, std::uint32_t pen,
                   std::uint32_t brush) {
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colourOf(pen));
    painter.setBrush(colourOf(brush));
    // Same angles as arc, so start and end in the same direction paint the full ellipse.
    const int a = angleOf(bounds, start);
    painter.drawPie(rectOf(bounds), a, spanOf(a, angleOf(bounds, end)));
}

void QtCanvas::text(CanvasPoint at, std::string_view bytes, const TextStyle& style) {
    QPainter painter(&image_);
    const QFont font = fontFor(style.font);
    painter.setFont(font);
    const QString shown = textOf(bytes);
    const QFontMetrics metrics(font);
    // The point is the top left corner of the text, not its baseline. The box is as wide as the
    // text's advance, so an opaque background covers the text and no more.
    const QRect box(at.x, at.y, metrics.horizontalAdvance(shown), metrics.height());
    if (style.opaque) painter.fillRect(box, colourOf(style.background));
    painter.setPen(colourOf(style.text));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
}

void QtCanvas::textInRect(const CanvasRect& rect, std::string_view bytes, const TextStyle& style) {
    QPainter painter(&image_);
    const QRect box = rectOf(rect);
    // The painter's clip cuts text that is too long for the rectangle. TextDontClip below only
    // drops drawText's own clipping; this one still holds.
    painter.setClipRect(box);
    painter.setFont(fontFor(style.font));
    // Fills the whole rectangle, even where the text is shorter, so older text in those cells
    // disappears.
    if (style.opaque) painter.fillRect(box, colourOf(style.background));
    painter.setPen(colourOf(style.text));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, textOf(bytes));
}

}  // namespace qel::macro::window
