// The RAM monitor view's drawing, keys, mouse and drag and drop.
#include "host/datawin/rram/rram_view.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/controls/colour_ref.h"
#include "host/frame/dragdrop/drag_formats.h"
#include "host/frame/views/drop_effects.h"
#include "platform/ui/ui_services.h"

#include <QDrag>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <iconv.h>

using qel::host::coreFunctions;
using qel::host::kRramAddressColumn;

namespace {

// A legal Shift-JIS pair as text; empty when the system cannot convert it.
QString shiftJisText(std::uint16_t code) {
    // Opened on first use and kept for the rest of the process, so each character costs only a
    // conversion.
    static iconv_t converter = iconv_open("UTF-8", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) return {};
    // The lead byte goes first whatever the host's byte order: 0x82A0 becomes 0x82, 0xA0. That
    // pair converts to three UTF-8 bytes, leaving outLeft at 5, so 8 - 5 = 3 bytes are taken from
    // out.
    char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    char out[8] = {};
    char* from = in;
    char* to = out;
    std::size_t inLeft = 2, outLeft = sizeof out;
    // A call without buffers puts the shared converter back in its initial state, so a failed
    // earlier pair can't affect this one.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &from, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1)) return {};
    return QString::fromUtf8(out, static_cast<qsizetype>(sizeof out - outLeft));
}

// A raised cell of the heading and the address column.
void raisedCell(QPainter* painter, const QRect& r, const QString& text) {
    painter->fillRect(r, QColor(0xC0, 0xC0, 0xC0));
    painter->setPen(Qt::white);
    painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.topLeft(), r.bottomLeft());
    // The grey edges are drawn after the white ones, so the two corners they share end up grey.
    painter->setPen(QColor(0x80, 0x80, 0x80));
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->setPen(Qt::black);
    painter->drawText(r, Qt::AlignCenter, text);
}

}  // namespace

QRect CRramView::columnsRect(int line, int column, int characters) const {
    // Right of the address column everything moves by the horizontal position.
    const int shifted = column >= kRramAddressColumn ? column - monitor_->Horizontal() : column;
    return QRect(shifted * charWidth_, line * lineHeight_, characters * charWidth_, lineHeight_);
}

int CRramView::rowAt(QPoint point) const {
    const int line = point.y() / lineHeight_;
    if (point.y() < 0 || line < 1 || line > monitor_->Rows()) return -1;
    const std::uint32_t address = monitor_->ViewAddress() + static_cast<std::uint32_t>(line - 1) * 16;
    // A line past the end of the area is no row, by the same bound at which OnDraw() stops drawing
    // addresses.
    return address <= monitor_->AreaEnd() ? line - 1 : -1;
}

bool CRramView::onAddressColumn(QPoint point) const {
    return point.x() >= 0 && point.x() < kRramAddressColumn * charWidth_;
}

void CRramView::redrawChangedRuns() {
    bool doubleBytes = monitor_->CharacterColumn() && monitor_->CharacterKind() != qel::host::rram_command::kAscii;
    // True asks for the changed runs only, where OnDraw() passes false. Rows count from 0 below
    // the heading, hence the + 1 on each line.
    for (const auto& run : monitor_->Runs(true)) {
        viewport()->update(columnsRect(run.row + 1, run.cellColumn, static_cast<int>(run.cells.size())));
        // A negative column marks a run with no text in the character column.
        if (run.characterColumn < 0) continue;
        // A double-byte character may lean on the byte before or after.
        const int widen = doubleBytes ? 1 : 0;
        viewport()->update(columnsRect(run.row + 1, run.characterColumn - widen,
                                       static_cast<int>(run.characters.size()) + 2 * widen));
    }
}

void CRramView::paintEvent(QPaintEvent* event) {
    // OnDraw() receives only a painter, so the region is stored here for it to pick out the runs
    // to draw. It has to be set before the base class handles the event.
    paintRegion_ = event->region();
    runsDrawn_ = 0;
    CCoreView::paintEvent(event);
}

void CRramView::OnDraw(QPainter* painter) {
    namespace cmd = qel::host::rram_command;
    painter->setFont(font());
    const int cw = charWidth_;
    const int lh = lineHeight_;
    const QRect whole = viewport()->rect();
    painter->fillRect(whole, Qt::white);
    // Everything that scrolls sideways is clipped to this rectangle. Its width is held at 0 when
    // the viewport is narrower than the address column.
    const QRect right(kRramAddressColumn * cw, 0, std::max(0, whole.width() - kRramAddressColumn * cw), whole.height());
    const int unit = monitor_->UnitBytes();
    const int cell = monitor_->CellWidth();

    // The heading row.
    const QString corner = showInterval_ && sampler_->running()
                               ? QString::fromStdString(qel::host::rramIntervalText(sampler_->interval()))
                               : QStringLiteral("Address");
    raisedCell(painter, QRect(0, 0, kRramAddressColumn * cw, lh), corner);
    painter->save();
    painter->setClipRect(right);
    painter->setPen(Qt::black);
    // Each unit is headed by the offset of its first byte in hexadecimal: 16 bytes a row in units
    // of 4 give 0, 4, 8 and C.
    for (int u = 0; u < qel::host::kRramBytesPerRow / unit; ++u)
        painter->drawText(columnsRect(0, kRramAddressColumn + u * cell, cell), Qt::AlignCenter,
                          QString::number(u * unit, 16).toUpper());
    if (monitor_->CharacterColumn()) {
        const std::uint32_t kind = monitor_->CharacterKind();
        const QString heading = kind == cmd::kSjis ? QStringLiteral("SJIS")
                                : kind == cmd::kJis ? QStringLiteral("JIS")
                                                    : QStringLiteral("ASCII");
        painter->drawText(columnsRect(0, monitor_->CharacterColumnStart(), qel::host::kRramCharacterColumn),
                          Qt::AlignLeft | Qt::AlignVCenter, heading);
    }
    painter->restore();

    // The address column, with an empty cell after the last row.
    int line = 1;
    for (; line <= monitor_->Rows(); ++line) {
        const std::uint32_t address = monitor_->ViewAddress() + static_cast<std::uint32_t>(line - 1) * 16;
        if (address > monitor_->AreaEnd()) break;
        raisedCell(painter, QRect(0, line * lh, kRramAddressColumn * cw, lh),
                   QString::fromStdString(monitor_->AddressText(address)));
    }
    raisedCell(painter, QRect(0, line * lh, kRramAddressColumn * cw, lh), QString());

    // The runs: cells, then the same bytes in the character column.
    painter->save();
    // Keeps cells scrolled to the left from painting over the address column drawn above.
    painter->setClipRect(right);
    const auto pair = [this](std::uint8_t attribute) {
        // Maps an attribute to the start of its pair in m_Colors: 2 to the read pair at 0, 1 to
        // the write pair at 2, and everything else to the no-access pair at 4. The background
        // follows its text colour, so a write uses entries 2 and 3.
        const std::size_t index = attribute == 2 ? 0 : attribute == 1 ? 2 : 4;
        return std::pair{qel::host::colourFromRef(m_Colors[index]), qel::host::colourFromRef(m_Colors[index + 1])};
    };
    // One character per cell of the grid: a font's fractional advances
    // would otherwise drift a long run off its columns.
    const auto drawText = [painter, cw](const QRect& r, const QString& text, const std::pair<QColor, QColor>& colours) {
        painter->fillRect(r, colours.second);
        painter->setPen(colours.first);
        for (qsizetype i = 0; i < text.size(); ++i)
            painter->drawText(QRect(r.left() + static_cast<int>(i) * cw, r.top(), cw, r.height()), Qt::AlignCenter,
                              QString(text[i]));
    };
    for (const auto& run : monitor_->Runs(false)) {
        const QRect cells = columnsRect(run.row + 1, run.cellColumn, static_cast<int>(run.cells.size()));
        const QRect characters = run.characterColumn < 0
                                     ? QRect()
                                     : columnsRect(run.row + 1, run.characterColumn,
                                                   static_cast<int>(run.characters.size()));
        // An empty rectangle intersects nothing, so a run without characters is judged by its
        // cells alone. Runs outside the region are neither drawn nor counted in runsDrawn_.
        if (!paintRegion_.intersects(cells) && !paintRegion_.intersects(characters)) continue;
        ++runsDrawn_;
        const auto colours = pair(run.attribute);
        drawText(cells, QString::fromLatin1(run.cells.data(), static_cast<qsizetype>(run.cells.size())), colours);
        if (run.characterColumn >= 0)
            drawText(characters,
                     QString::fromLatin1(run.characters.data(), static_cast<qsizetype>(run.characters.size())),
                     colours);
    }
    // Double-byte characters are laid over the runs just drawn, each covering two columns, so this
    // loop has to follow the one above. A pair that can't be converted leaves the run's own
    // characters showing.
    for (const auto& character : monitor_->DoubleBytes()) {
        const QString text = shiftJisText(character.shiftJis);
        if (text.isEmpty()) continue;
        const QRect r = columnsRect(character.row + 1, character.column, 2);
        const auto colours = pair(character.attribute);
        painter->fillRect(r, colours.second);
        painter->setPen(colours.first);
        painter->drawText(r, Qt::AlignCenter, text);
    }
    painter->restore();
    // The drop feedback: the address cell as a hollow frame two pixels wide.
    if (const QRect feedback = dropFeedbackRect(); feedback.isValid()) {
        painter->setPen(QPen(Qt::black, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(feedback.adjusted(1, 1, -1, -1));
    }
    DrawDragStartRect(painter);
}

void CRramView::keyPressEvent(QKeyEvent* event) {
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    // Keys only move the scroll bars; the change of value then reaches the monitor through
    // scrollContentsBy(), just as dragging a bar does.
    switch (event->key()) {
    case Qt::Key_PageUp: vertical->triggerAction(QAbstractSlider::SliderPageStepSub); return;
    case Qt::Key_PageDown: vertical->triggerAction(QAbstractSlider::SliderPageStepAdd); return;
    case Qt::Key_Home: vertical->triggerAction(QAbstractSlider::SliderToMinimum); return;
    case Qt::Key_End: vertical->triggerAction(QAbstractSlider::SliderToMaximum); return;
    case Qt::Key_Up: vertical->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
    case Qt::Key_Down: vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
    case Qt::Key_Left: horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
    case Qt::Key_Right: horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
    default: CCoreView::keyPressEvent(event);
    }
}

void CRramView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && onAddressColumn(at) && rowAt(at) >= 0) return OnAddress();
    CCoreView::mouseDoubleClickEvent(event);
}

void CRramView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Only a press on a row's address marks the start of a drag; mouseMoveEvent() then offers the
    // later positions and a release clears the mark.
    if (event->button() == Qt::LeftButton && onAddressColumn(at) && rowAt(at) >= 0) Set_DragStart(at);
    CCoreView::mousePressEvent(event);
}

void CRramView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) Start_DragDrop(event->position().toPoint());
    CCoreView::mouseMoveEvent(event);
}

void CRramView::mouseReleaseEvent(QMouseEvent* event) {
    Reset_DragStart();
    CCoreView::mouseReleaseEvent(event);
}

void CRramView::StartDragDrop(QPoint pressPoint) {
    const int row = rowAt(pressPoint);
    if (row < 0) return;
    const std::uint32_t address = monitor_->ViewAddress() + static_cast<std::uint32_t>(row) * 16;
    auto* data = new QMimeData;
    // The address travels both as text and in the address format. DropTarget() prefers the second,
    // so a drop from another such view needs no evaluation.
    Cache_GlobalData_Text(data, QString::fromStdString(monitor_->AddressText(address)));
    Cache_GlobalData_Addr(data, 4, address, address);
    // The row's line is one further down because of the heading.
    Show_DragStartRect(QRect(0, (row + 1) * lineHeight_, kRramAddressColumn * charWidth_, lineHeight_));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // exec() returns only when the drag has ended, so the start frame stays visible for as long as
    // it lasts. The drag object owns the data handed to it.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    Hide_DragStartRect();
}

std::uint32_t CRramView::GetDropEffect(const QMimeData* data, std::uint32_t, QPoint point) {
    if (isDragRunning() || !onAddressColumn(point) || rowAt(point) < 0) return qel::host::kDropEffectNone;
    std::uint32_t kind = 0, first = 0, last = 0;
    QString text;
    // Only whether one of the two formats can be read matters here; the values are dropped, and
    // DropTarget() reads them again.
    if (!Get_GlobalData_Addr(data, &kind, &first, &last) && !Get_GlobalData_Text(data, &text))
        return qel::host::kDropEffectNone;
    return qel::host::kDropEffectCopy;
}

int CRramView::AutoScrollDrop(const QMimeData*, std::uint32_t, QPoint) { return 0; }

QRect CRramView::DrawDropRect(const QMimeData* data, std::uint32_t keyState, QPoint point) {
    if (GetDropEffect(data, keyState, point) == qel::host::kDropEffectNone) return {};
    const QRect cell(0, (rowAt(point) + 1) * lineHeight_, kRramAddressColumn * charWidth_, lineHeight_);
    // The frame itself is painted by OnDraw(), so the cell has to be invalidated for it to appear.
    viewport()->update(cell);
    return cell;
}

int CRramView::DropTarget(const QMimeData* data, std::uint32_t, QPoint point) {
    // The same test as during the drag, so a drop is taken only where the copy effect was offered.
    // Every path that doesn't end in a completed move returns 0.
    if (GetDropEffect(data, 0, point) == qel::host::kDropEffectNone) return 0;
    std::uint32_t kind = 0, address = 0, last = 0;
    if (!Get_GlobalData_Addr(data, &kind, &address, &last)) {
        QString text;
        if (!Get_GlobalData_Text(data, &text)) return 0;
        const auto& core = coreFunctions();
        // C first, whatever the setting says, without touching the setting.
        using Express = int (*)(const char*, int, int, int, std::uint32_t*);
        const auto express = reinterpret_cast<Express>(qel::host::findCoreEntryPoint("EXP_Eval_Express"));
        // "total" becomes "&(total)", so a dropped variable name leads to where it is stored. C
        // takes no address of a plain number such as 1000, so the text as dropped gets a second
        // try.
        const std::string wrapped = "&(" + text.toStdString() + ")";
        const std::string plain = text.toStdString();
        std::uint32_t value = 0;
        // If the express entry point exists, its failure leads straight to the plain text; the
        // wrapped form goes to EXP_Eval only when that entry point is absent.
        const bool ok = (express ? express(wrapped.c_str(), 16, 0, 3, &value) == 1
                                 : core.EXP_Eval && core.EXP_Eval(wrapped.c_str(), 16, 0, &value) == 1) ||
                        (core.EXP_Eval && core.EXP_Eval(plain.c_str(), 16, 0, &value) == 1);
        if (!ok) {
            errors_.current();
            return 0;
        }
        address = value;
    }
    // A cancelled base question counts as a refused drop here, and the window isn't activated.
    if (moveToAddress(address) != MoveResult::Done) return 0;
    // After a completed move the nearest enclosing MDI sub-window is brought forward. The search
    // ends there even if that window is in no MDI area.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(up)) {
            if (frame->mdiArea()) frame->mdiArea()->setActiveSubWindow(frame);
            break;
        }
    }
    return 1;
}
