/*
 * Draws text in columns measured in character cells and lets the user drag the column borders. A
 * font description becomes font_ in CreateFontA, and CalcFont derives from it the cell width and
 * line height that the column layout, the drawing and the mouse handling share. Drawing methods
 * ask GetRectColumn for their cell first and draw nothing where it is missing or empty. The
 * horizontal position hPosition_ counts columns of one byte each, and the scroll bar and the
 * scrolled drawing both follow it.
 */
#include "host/frame/views/vqb_view.h"

#include "core/api/env.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/views/font_description.h"
#include "host/frame/views/text_cells.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

using namespace qel::host;

namespace {

// The display font the core keeps, or the default fixed font when no core
// is loaded.
qel::FontDescription displayFont() {
    qel::FontDescription description = defaultViewFont();
    // Looked up at run time, so the view also works with no core loaded. A stored font without a
    // face name does not replace the default.
    if (auto read = reinterpret_cast<decltype(&ENV_Read_Font)>(findCoreEntryPoint("ENV_Read_Font"))) {
        std::int32_t points = 0;
        qel::FontDescription stored;
        read(&stored, &points);
        if (stored.faceName[0] != '\0') description = stored;
    }
    return description;
}

// The core's right and bottom lie just outside the rectangle, while QRect's corners lie inside:
// left 0 and right 10 give corners 0 and 9, still 10 wide.
QRect qrect(const qel::Rect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

}  // namespace

CVqbView::CVqbView(QWidget* parent) : CCoreView(parent) {
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // over a column border.
    viewport()->setMouseTracking(true);
    horizontalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setPageStep(1);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { SetHScrollPos(value); });
    // Done here so that the line height and character width are valid before the first size or
    // paint event.
    description_ = displayFont();
    CreateFontA();
}

CVqbView::~CVqbView() = default;

void CVqbView::OnSize(unsigned, int, int) {}

void CVqbView::OnUpdate(CVqbDocView*, long hint, void*) {
    if (hint != kHintDisplayFont) return;
    fontChanged(displayFont());
}

// The path for every font change while the view is in use. The old width is read first because
// CreateFontA overwrites charWidth_: a change from 8 to 10 pixels reaches scaleWidths as (8, 10).
void CVqbView::fontChanged(const qel::FontDescription& description) {
    const int oldWidth = charWidth_;
    description_ = description;
    CreateFontA();
    columns_.scaleWidths(oldWidth, charWidth_);
    // A new font causes no resize event of its own, yet it changes how many lines and columns fit,
    // so the size handler is called by hand.
    OnSize(0, viewport()->width(), viewport()->height());
    viewport()->update();
}

void CVqbView::SetFontDescription(const qel::FontDescription& description) {
    fontChanged(description);
}

int CVqbView::clientRight() const { return viewport()->width(); }

int CVqbView::CreateColumn(int id, int width, int variable, int visible) {
    return columns_.create(id, width, variable != 0, visible != 0);
}

// Here and in the setters below, a zero result from the column layout is passed on without a
// repaint.
int CVqbView::DeleteColumn(int id) {
    const int done = columns_.remove(id);
    if (done) viewport()->update();
    return done;
}

int CVqbView::SetColumn(int id, int width, int variable, int visible) {
    const int done = columns_.set(id, width, variable != 0, visible != 0);
    if (done) viewport()->update();
    return done;
}

int CVqbView::SetWidth(int id, int width) {
    const int done = columns_.setWidth(id, width);
    if (done) viewport()->update();
    return done;
}

int CVqbView::VariableWidth(int id, int variable) {
    const int done = columns_.setVariable(id, variable != 0);
    if (done) viewport()->update();
    return done;
}

int CVqbView::DispColumn(int id, int visible) {
    const int done = columns_.show(id, visible != 0);
    if (done) viewport()->update();
    return done;
}

int CVqbView::IsDisp(int id) const { return columns_.isDisp(id); }

int CVqbView::GetRectColumn(int id, int line, QRect& rect) const {
    const auto cell = columns_.cell(id, line, lineHeight_, clientRight());
    if (!cell) return 0;
    // A column that exists but has no area still returns 1, with a null rectangle; callers that
    // draw therefore test the width too. On 0 the rectangle is left untouched.
    rect = (cell->right > cell->left && cell->bottom > cell->top) ? qrect(*cell) : QRect();
    return 1;
}

int CVqbView::GetRectColumn(int id, int line, QRect* rect) const {
    return rect ? GetRectColumn(id, line, *rect) : 0;
}

long CVqbView::PtInColumn(QPoint point, int* id) const {
    const auto hit = columns_.columnAt(point.x(), point.y(), lineHeight_, viewport()->width(),
                                       viewport()->height());
    if (!hit) return 0;
    // The id may be null when the caller only wants to know whether a column was hit; on a miss it
    // is not written.
    if (id) *id = *hit;
    return 1;
}

int CVqbView::TextOutA(int id, QPainter* painter, int line, const QString& text) {
    QRect cell;
    if (!painter || !GetRectColumn(id, line, cell) || cell.width() <= 0) return 1;
    // The cell is filled with the background, the text is not clipped to it.
    painter->fillRect(cell, painter->background());
    // drawText places the baseline, not the top, so the ascent is added: a cell top of 20 and an
    // ascent of 12 put the baseline at 32.
    painter->drawText(cell.left(), cell.top() + QFontMetrics(painter->font()).ascent(), text);
    return 1;
}

// Builds the same grid as ScrollTextOut, so positions worked out from it match the drawn
// characters. For an unknown or empty column the left edge is 0.
TextGrid CVqbView::ScrolledGrid(int id) const {
    QRect cell;
    GetRectColumn(id, 0, cell);
    return TextGrid{charAdvance_, cell.left(), hPosition_};
}

// Each character at its first column, so that what is drawn is what a
// click or a highlight counts: runs of ASCII as one string where the font
// advances them evenly, any other character on its own.
int CVqbView::ScrollTextOut(int id, QPainter* painter, int line, std::string_view bytes) {
    QRect cell;
    if (!painter || !GetRectColumn(id, line, cell) || cell.width() <= 0) return 1;
    painter->fillRect(cell, painter->background());
    const TextGrid grid{charAdvance_, cell.left(), hPosition_};
    const int baseline = cell.top() + painter->fontMetrics().ascent();
    QString run;
    int runColumn = 0;
    const auto flush = [&] {
        if (!run.isEmpty()) painter->drawText(QPointF(grid.xOf(runColumn), baseline), run);
        run.clear();
    };
    for (std::size_t at = 0; at < bytes.size();) {
        const TextCell character = textCellAt(bytes, at);
        // The byte offset is the column: a three-byte character at offset 1 takes columns 1 to 3
        // and the next one starts at 4. The loop ends only because each character reports at least
        // one byte.
        const int column = int(at);
        at += std::size_t(character.bytes);
        // A character that starts before the first visible column is dropped whole, even if its
        // last columns would show: with first at 2, the three-byte one at column 1 is skipped and
        // drawing resumes at 4.
        if (column < grid.first) continue;
        if (grid.xOf(column) > cell.right()) break;
        const char32_t code = character.code;
        // A space is left out on purpose: it ends the run, and the next run starts at its own
        // column, so no rounding builds up across words.
        const bool printable = code > 0x20 && code < 0x7F;
        if (printable && evenAdvances_) {
            if (run.isEmpty()) runColumn = column;
            run += QChar(char16_t(code));
            continue;
        }
        // The pending run must go out before anything else is drawn, because it holds only
        // adjacent one-byte characters counted from runColumn.
        flush();
        if (code > 0x20 && code != 0x7F)
            drawInCell(painter, QRectF(grid.xOf(column), cell.top(), character.bytes * grid.advance, cell.height()),
                       baseline, QString::fromUcs4(&code, 1));
    }
    // Draws the run still pending when the text ended or the right edge stopped the loop.
    flush();
    return 1;
}

// A character the face lacks comes from another face, often wider than the
// cell (the replacement character of a byte that does not decode, a letter
// of another script): drawn as it is, it would cover the next character.
// Its ink is narrowed to the cell, and centred in it, where it would reach
// past.
void CVqbView::drawInCell(QPainter* painter, const QRectF& cell, int baseline, const QString& text) {
    // The ink is measured from the drawing origin, so its left can be negative when a glyph
    // reaches back over the previous cell.
    const QRectF ink = QFontMetricsF(painter->font(), viewport()).tightBoundingRect(text);
    // Half a pixel each side for the antialiased edge.
    const double room = cell.width() - 1;
    if (ink.isEmpty() || (ink.left() >= 0.5 && ink.right() <= cell.width() - 0.5) || room <= 0) {
        painter->drawText(QPointF(cell.left(), baseline), text);
        return;
    }
    // Never above 1: ink that is narrow enough but sits off to one side is only centred. In a cell
    // 8 wide, ink from -2 to 12 has room 7 and scale 0.5; the origin moves by 0.5 + 1 = 1.5, and
    // the ink then spans 0.5 to 7.5.
    const double scale = std::min(1.0, room / ink.width());
    painter->save();
    // Moved before scaling, so the offset is in unscaled pixels. Only the width is scaled; the
    // height and baseline stay.
    painter->translate(cell.left() + (cell.width() - ink.width() * scale) / 2 - ink.left() * scale, baseline);
    painter->scale(scale, 1);
    painter->drawText(QPointF(0, 0), text);
    painter->restore();
}

int CVqbView::Draw3DTextOut(int id, QPainter* painter, int line, const QString& text, int pressed,
                            unsigned alignment) {
    QRect cell;
    if (!painter || !GetRectColumn(id, line, cell) || cell.width() <= 0) return 1;
    painter3d_.Draw3DButton(painter, cell, text, pressed, alignment, this);
    return 1;
}

int CVqbView::ScrollDraw3DTextOut(int id, QPainter* painter, int line, const QString& text,
                                  int pressed, unsigned alignment) {
    // Cut in UTF-8 form, since the scroll position counts bytes.
    return Draw3DTextOut(id, painter, line,
                         QString::fromStdString(scrolledText(text.toStdString(), hPosition_)),
                         pressed, alignment);
}

// Pairs with ReleaseFont. There is a single slot for the previous font, so pairs must not be
// nested: an inner call would overwrite the font the outer one has to restore.
QFont CVqbView::SelectFont(QPainter* painter) {
    if (!painter) return font_;
    previousFont_ = painter->font();
    painter->setFont(font_);
    return previousFont_;
}

void CVqbView::ReleaseFont(QPainter* painter) {
    if (painter) painter->setFont(previousFont_);
}

void CVqbView::CalcFont() {
    // Measured on the view itself: a screen whose resolution is not the
    // application's default draws the font at other sizes than a font
    // measured on its own says.
    const QFontMetrics metrics(font_, viewport());
    const QFontMetricsF exact(font_, viewport());
    charAdvance_ = exact.horizontalAdvance(QLatin1Char('0'));
    if (charAdvance_ <= 0) charAdvance_ = std::max(1, metrics.averageCharWidth());
    // Column widths use whole pixels rounded up, while drawing keeps the exact advance: 7.2 gives
    // a charWidth_ of 8 and a charAdvance_ of 7.2.
    charWidth_ = std::max(1, int(std::ceil(charAdvance_)));
    evenAdvances_ = true;
    // One printable character with a different advance is enough to turn runs off; ScrollTextOut
    // then places every character separately.
    for (char16_t code = 0x21; code < 0x7F && evenAdvances_; ++code)
        evenAdvances_ = exact.horizontalAdvance(QChar(code)) == charAdvance_;
    lineHeight_ = std::max(1, metrics.height() + metrics.leading());
}

void CVqbView::CreateFontA() {
    font_ = fontFromDescription(description_);
    CalcFont();
}

int CVqbView::LoadInformation(const QString& section, const QString& key, CVqbCoreWnd*) {
    using Read = decltype(&ENV_Read_PrivateFont2);
    if (auto read = reinterpret_cast<Read>(findCoreEntryPoint("ENV_Read_PrivateFont2"))) {
        std::int32_t points = 0;
        // Starts from the present font, so whatever the read leaves alone keeps its value.
        qel::FontDescription stored = description_;
        read(section.toLocal8Bit().constData(), (key + "Font").toLocal8Bit().constData(), &stored,
             &points);
        description_ = stored;
    }
    CreateFontA();
    return 1;
}

// Writes under the same section and key, with "Font" appended, that LoadInformation reads. Without
// a core nothing is stored, and the result is still 1.
int CVqbView::SaveInformation(const QString& section, const QString& key, CVqbCoreWnd*) {
    using Write = decltype(&ENV_Write_PrivateFont2);
    if (auto write = reinterpret_cast<Write>(findCoreEntryPoint("ENV_Write_PrivateFont2")))
        write(section.toLocal8Bit().constData(), (key + "Font").toLocal8Bit().constData(),
              description_, 0);
    return 1;
}

void CVqbView::SetHScrollRange(int range) {
    // A shorter range pulls the position back with it: position 9 with a new range of 5 becomes 5.
    if (hPosition_ > range) hPosition_ = range;
    // Blocked because both calls below can emit valueChanged, which would lead back into
    // SetHScrollPos.
    QSignalBlocker block(horizontalScrollBar());
    horizontalScrollBar()->setRange(0, std::max(0, range));
    horizontalScrollBar()->setValue(hPosition_);
    viewport()->update();
}

int CVqbView::SetHScrollPos(int position) {
    {
        QSignalBlocker block(horizontalScrollBar());
        horizontalScrollBar()->setValue(position);
    }
    // Read back from the bar, which limits the value to its range: 100 asked for in a range of 0
    // to 40 leaves 40. The range must therefore be set before the position.
    hPosition_ = horizontalScrollBar()->value();
    viewport()->update();
    return 1;
}

void CVqbView::OnOptionFont() {
    // Asked through the application, so that tests answer it.
    const auto chosen = vqbApp().Prompt().chooseFont(description_);
    if (!chosen) return;
    fontChanged(chosen->font);
}

void CVqbView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // Borders can be grabbed only in the top line of the view, one line height deep.
    if (event->button() == Qt::LeftButton && p.y() < lineHeight_) {
        if (const auto id = columns_.borderAt(p.x())) {
            borderDrag_ = true;
            draggedColumn_ = *id;
            track_ = p.x();
            viewport()->setCursor(Qt::SplitHCursor);
            viewport()->update();
        }
    }
    CCoreView::mousePressEvent(event);
}

void CVqbView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (borderDrag_) {
        // Only the marker moves during the drag; the column widths stay as they are until the
        // button is released.
        track_ = columns_.clampBorder(draggedColumn_, p.x(), clientRight());
        viewport()->update();
    } else if (p.y() < lineHeight_) {
        viewport()->setCursor(columns_.borderAt(p.x()) ? Qt::SplitHCursor : Qt::ArrowCursor);
    }
    CCoreView::mouseMoveEvent(event);
}

void CVqbView::mouseReleaseEvent(QMouseEvent* event) {
    if (borderDrag_ && event->button() == Qt::LeftButton) {
        borderDrag_ = false;
        // Uses the last tracked position, already limited by the move handler, rather than the
        // point of release.
        columns_.finishBorderDrag(draggedColumn_, track_, clientRight());
        viewport()->setCursor(Qt::ArrowCursor);
        viewport()->update();
    }
    CCoreView::mouseReleaseEvent(event);
}

void CVqbView::resizeEvent(QResizeEvent* event) {
    CCoreView::resizeEvent(event);
    OnSize(0, viewport()->width(), viewport()->height());
}

void CVqbView::paintEvent(QPaintEvent* event) {
    // The base class paints first, so that the marker lies on top of its output.
    CCoreView::paintEvent(event);
    if (!borderDrag_) return;
    // The bar marking where the dragged border goes.
    QPainter painter(viewport());
    // Inverts the pixels beneath, so the fill colour has no effect and the bar shows on light and
    // dark ground alike. At track_ 100 it covers pixels 99 and 100.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.fillRect(QRect(track_ - 1, 0, 2, viewport()->height()), Qt::black);
}
