// The dump window's mouse, keys, context menu and drag and drop.
#include "host/datawin/dump/dump_view.h"

#include "host/datawin/memaccess/text_bytes.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/dragdrop/drag_formats.h"
#include "host/frame/views/drop_effects.h"
#include "host/frame/views/option_menu.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "platform/ui/ui_services.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

using qel::host::DumpViewModel;
using qel::host::kDumpAddressChars;
using qel::host::kDumpBytesPerLine;
namespace dump_cmd = qel::host::dump_command;

namespace {
// Bit 0 tells the two kinds apart: 5 has it set and marks a range, 4 has it clear and marks a
// single address. DropTarget tests just that bit.
constexpr std::uint32_t kAddrRange = 5;
constexpr std::uint32_t kAddrAddress = 4;
}  // namespace

// ---- keys ------------------------------------------------------------------

void CDumpView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // The selection shrinks to the unit at its end, not to the unit where it began.
        model_->CollapseSelection();
        viewport()->update();
    } else if (const auto how = qel::host::scrollOfKey(event->key())) {
        // With an empty bar the area fits the view; the key is still consumed here and does not
        // reach the base class.
        if (model_->verticalBar().range > 0) ScrollVertical(*how);
    } else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // LineUp and LineDown mean one column to the left and one to the right when given to the
        // horizontal scroll.
        ScrollHorizontal(event->key() == Qt::Key_Left ? DumpViewModel::Scroll::LineUp : DumpViewModel::Scroll::LineDown);
    } else {
        CCoreView::keyPressEvent(event);
    }
}

// ---- mouse -----------------------------------------------------------------

void CDumpView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return CCoreView::mousePressEvent(event);
    setFocus();
    const QPoint point = event->position().toPoint();
    // Kept for OnSelectTimer, which has no event to take a position from.
    lastMouse_ = point;
    const int column = point.x() / charWidth_;
    const int row = point.y() / lineHeight_;
    // Row 0 is the title line, so data starts at row 1. The first pixel of row 1 still counts as
    // title here.
    if (point.y() <= lineHeight_) return;
    if (column < kDumpAddressChars) {
        Set_DragStart(point);
        return;
    }
    const int offset = model_->unitOffset(column);
    const std::uint32_t address = model_->unitAddress(row, offset);
    // A press inside the selection may be the start of a drag, so the selection must stay as it
    // is. If no drag follows, mouseReleaseEvent reduces it to the unit clicked. The offset test
    // comes first because a column right of the last unit gives an offset that belongs to the next
    // line.
    if (offset < kDumpBytesPerLine && model_->selected(address)) {
        Set_DragStart(point);
        return;
    }
    selecting_ = true;
    // The grab keeps move and release events coming while the pointer is outside the viewport, and
    // the timer keeps scrolling while it rests there. Both are undone in mouseReleaseEvent.
    viewport()->grabMouse();
    selectTimer_.start();
    // Right of the last unit there is nothing to anchor on, so the old anchor stays and the
    // following moves extend from it.
    if (offset >= kDumpBytesPerLine) return;
    model_->BeginSelection(address);
    viewport()->update();
}

void CDumpView::SetEndAt(QPoint point, bool release) {
    const int row = point.y() / lineHeight_;
    DumpViewModel::Place place = DumpViewModel::Place::Inside;
    if (point.y() < lineHeight_) place = DumpViewModel::Place::Above;
    else if (point.y() >= viewport()->height()) place = DumpViewModel::Place::Below;
    // Left of the client at the release: the line's first unit.
    const int column = release && point.x() < 0 ? kDumpAddressChars - model_->horizontal() : point.x() / charWidth_;
    // ExtendSelection returns false when the end has not moved, which spares a repaint for moves
    // within one unit.
    if (model_->ExtendSelection(place, row, column)) viewport()->update();
}

void CDumpView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    lastMouse_ = point;
    // Takes effect for a press that armed a drag; a press that began a selection has not called
    // Set_DragStart.
    Start_DragDrop(point);
    if (selecting_) SetEndAt(point, false);
}

void CDumpView::OnSelectTimer() {
    if (!selecting_) return;
    const QPoint point = lastMouse_;
    // Scrolling starts only outside the viewport. Over the title line, with y from 0 up to
    // lineHeight_, the selection below still reaches for the top unit but the view stands still.
    if (point.y() < 0) ScrollVertical(DumpViewModel::Scroll::LineUp);
    else if (point.y() > viewport()->height()) ScrollVertical(DumpViewModel::Scroll::LineDown);
    if (point.x() < 0) ScrollHorizontal(DumpViewModel::Scroll::LineUp);
    else if (point.x() > viewport()->width()) ScrollHorizontal(DumpViewModel::Scroll::LineDown);
    // Done after the scroll because both places are computed from the top address, which the
    // scroll may just have changed. The result is ignored since the view is repainted either way.
    if (point.y() < lineHeight_) model_->ExtendSelection(DumpViewModel::Place::Above, 0, 0);
    else if (point.y() > viewport()->height())
        model_->ExtendSelection(DumpViewModel::Place::Below, ClientLines(), 0);
    viewport()->update();
}

void CDumpView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return CCoreView::mouseReleaseEvent(event);
    const QPoint point = event->position().toPoint();
    // Disarms a drag that was prepared by the press but did not start.
    Reset_DragStart();
    if (selecting_) {
        // The last position is taken before EndSelection, which orders the two ends and clips them
        // to the scroll area.
        SetEndAt(point, true);
        selectTimer_.stop();
        viewport()->releaseMouse();
        model_->EndSelection();
        selecting_ = false;
        viewport()->update();
        return;
    }
    if (point.y() <= lineHeight_) return;
    const int column = point.x() / charWidth_;
    const int row = point.y() / lineHeight_;
    if (column < kDumpAddressChars) {
        // Stored counting from the first data line as 0, so row 1 on screen becomes 0.
        addressRow_ = row - 1;
        viewport()->update();
        return;
    }
    // Reached after a click that did not select, such as one inside the old selection. SetEndAt
    // puts the end on the last byte of the unit clicked and the next call derives the start from
    // it: with two-byte units a click on 0x104 gives the end 0x105 and then the start 0x104.
    SetEndAt(point, true);
    model_->SelectUnitEndingAt(model_->selectionEnd());
    viewport()->update();
}

void CDumpView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->button() != Qt::LeftButton || point.y() <= lineHeight_) return;
    const int column = point.x() / charWidth_;
    if (column < kDumpAddressChars) {
        // The release of the first click has already stored the row; a negative value means no row
        // is chosen.
        if (addressRow_ >= 0) OnDisplayAddress();
        return;
    }
    const int offset = model_->unitOffset(column);
    if (offset >= kDumpBytesPerLine) return;
    // OnSet takes its address from the selection start, so the unit must be selected before the
    // dialog opens.
    model_->BeginSelection(model_->unitAddress(point.y() / lineHeight_, offset));
    viewport()->update();
    OnSet();
}

// ---- context menu ----------------------------------------------------------

std::unique_ptr<QMenu> CDumpView::ContextMenu() {
    auto menu = std::make_unique<QMenu>();
    auto add = [this](QMenu* into, std::uint32_t id, const QString& text) {
        return qel::host::addCommandItem(into, this, id, text);
    };
    auto optionText = [this](std::uint32_t id, const char* fallback) { return qel::host::optionMenuText(*this, id, fallback); };
    add(menu.get(), dump_cmd::kSet, optionText(dump_cmd::kSet, "&Set..."));
    add(menu.get(), dump_cmd::kFill, optionText(dump_cmd::kFill, "&Fill..."));
    add(menu.get(), dump_cmd::kMove, optionText(dump_cmd::kMove, "&Move..."));
    menu->addSeparator();
    add(menu.get(), dump_cmd::kByte, QStringLiteral("&Byte"));
    // Computed in 64 bits: an area from 0 to 0xFFFFFFFF has 0x100000000 bytes, which would wrap to
    // 0 in 32 bits.
    const std::uint64_t area = std::uint64_t{model_->areaEnd()} - model_->areaStart() + 1;
    for (const auto& [id, width] : {std::pair{dump_cmd::kWord, 2}, std::pair{dump_cmd::kLword, 4}}) {
        QAction* action = add(menu.get(), id, QString::fromStdString(model_->unitName(width)));
        // A unit wider than the area cannot be shown. With an area of two bytes the two-byte entry
        // stays enabled and the four-byte entry is greyed.
        if (area != 0 && area < static_cast<std::uint64_t>(width)) action->setEnabled(false);
    }
    menu->addSeparator();
    QMenu* radix = menu->addMenu(QStringLiteral("Radi&x"));
    add(radix, dump_cmd::kDec, QStringLiteral("&Dec"));
    add(radix, dump_cmd::kHex, QStringLiteral("&Hex"));
    // SetCode refuses SJIS and JIS on other systems, so the choice is left out there.
    if (model_->IsJapanese()) {
        radix->addSeparator();
        add(radix, dump_cmd::kAscii, QStringLiteral("&ASCII"));
        add(radix, dump_cmd::kSjis, QStringLiteral("&SJIS"));
        add(radix, dump_cmd::kJis, QStringLiteral("&JIS"));
    }
    menu->addSeparator();
    add(menu.get(), dump_cmd::kRefresh, QStringLiteral("&Refresh"));
    menu->addSeparator();
    add(menu.get(), dump_cmd::kScrollArea, QStringLiteral("&Scroll Area..."));
    menu->addSeparator();
    add(menu.get(), dump_cmd::kFont, QStringLiteral("&Font..."));
    return menu;
}

void CDumpView::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu = ContextMenu();
    // exec blocks until the menu closes, so the unique_ptr frees the menu only after use.
    menu->exec(event->globalPos());
}

// ---- drag and drop ---------------------------------------------------------

void CDumpView::StartDragDrop(QPoint pressPoint) {
    if (pressPoint.y() < lineHeight_) return;
    const int row = pressPoint.y() / lineHeight_;
    // Ownership passes to the QDrag with setMimeData below.
    auto* data = new QMimeData;
    QRect shown;
    if (pressPoint.x() / charWidth_ < kDumpAddressChars) {
        const std::uint32_t line = model_->unitAddress(row, 0);
        // A single address is stored as a range whose two ends are the same line start.
        Cache_GlobalData_Addr(data, kAddrAddress, line, line);
        shown = QRect(0, row * lineHeight_, kDumpAddressChars * charWidth_, lineHeight_);
    } else {
        const auto [start, end] = model_->orderedSelection();
        // The text goes along only when the address record was stored. Targets that do not know
        // the record can then take the text.
        if (Cache_GlobalData_Addr(data, kAddrRange, start, end))
            Cache_GlobalData_Text(data, QString::fromStdString(model_->DragText()));
    }
    if (!shown.isEmpty()) Show_DragStartRect(shown);
    // Must live on the heap, since Qt deletes the QDrag itself once the drag is over.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Blocks until the drop or the cancel, so the start rectangle can be hidden right after it.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    Hide_DragStartRect();
    viewport()->update();
}

std::uint32_t CDumpView::GetDropEffect(const QMimeData* data, std::uint32_t, QPoint point) {
    const int lines = ClientLines();
    const int row = point.y() / lineHeight_;
    // The title line and anything below the last client line take no drop.
    if (row < 1 || row >= lines) return qel::host::kDropEffectNone;
    const int column = point.x() / charWidth_;
    // Offsets of a whole line or more lie right of the last unit.
    if (column >= kDumpAddressChars && model_->unitOffset(column) >= kDumpBytesPerLine)
        return qel::host::kDropEffectNone;
    std::uint32_t kind = 0, first = 0, last = 0;
    // An address record is refused on the address column while isDragRunning() holds, which keeps
    // a view from being sent to an address it already shows. DropTarget repeats the test.
    if (Get_GlobalData_Addr(data, &kind, &first, &last))
        return column < kDumpAddressChars && isDragRunning() ? qel::host::kDropEffectNone : qel::host::kDropEffectCopy;
    QString text;
    return Get_GlobalData_Text(data, &text) ? qel::host::kDropEffectCopy : qel::host::kDropEffectNone;
}

int CDumpView::AutoScrollDrop(const QMimeData*, std::uint32_t, QPoint point) {
    if (point.y() < lineHeight_ && model_->top() / kDumpBytesPerLine > model_->areaStart() / kDumpBytesPerLine) {
        ScrollVertical(DumpViewModel::Scroll::LineUp);
        return 1;
    }
    // The trigger zone is the lowest half line of the viewport.
    if (point.y() > viewport()->height() - lineHeight_ / 2 && model_->verticalBar().position < model_->verticalBar().range) {
        ScrollVertical(DumpViewModel::Scroll::LineDown);
        return 1;
    }
    // The zone for going left is the last character cell of the address column, next to the units,
    // so that the rest of that column remains usable as a drop target.
    if (point.x() < kDumpAddressChars * charWidth_ && model_->horizontal() > 0 && point.x() > (kDumpAddressChars - 1) * charWidth_) {
        ScrollHorizontal(DumpViewModel::Scroll::LineUp);
        return 1;
    }
    if (point.x() > viewport()->width() - charWidth_ / 2 && model_->horizontal() < model_->horizontalMaximum()) {
        ScrollHorizontal(DumpViewModel::Scroll::LineDown);
        return 1;
    }
    return 0;
}

QRect CDumpView::DrawDropRect(const QMimeData*, std::uint32_t, QPoint point) {
    const int row = point.y() / lineHeight_;
    if (row < 1) return {};
    const int column = point.x() / charWidth_;
    if (column < kDumpAddressChars) return QRect(0, row * lineHeight_, kDumpAddressChars * charWidth_, lineHeight_);
    // Keeps the mark on a real unit: with four-byte units the largest offset is 12, even when the
    // pointer is farther right.
    const int offset = std::clamp(model_->unitOffset(column), 0, kDumpBytesPerLine - model_->layout().unitSize);
    QRect unit = UnitRect(model_->unitAddress(row, offset));
    // In a view scrolled sideways a unit can begin under the address column; the mark is cut at
    // the column's edge.
    unit.setLeft(std::max(unit.left(), kDumpAddressChars * charWidth_));
    return unit;
}

std::optional<std::string> CDumpView::DroppedBytes(const QString& text) const {
    const auto bytes = qel::host::textBytes(text.toStdString(), model_->Get_DispDxData_Code());
    // Sets the error that DropTarget then passes on through errors().current(). The core function
    // is optional and tested before the call.
    if (!bytes && model_->core().ERR_SetErrID) model_->core().ERR_SetErrID(qel::host::kErrDataOutOfRange);
    return bytes;
}

int CDumpView::DropTarget(const QMimeData* data, std::uint32_t, QPoint point) {
    const int row = point.y() / lineHeight_;
    const int column = point.x() / charWidth_;
    std::uint32_t kind = 0, first = 0, last = 0;
    // Both formats are looked up at once because a drag may carry a record, text or both, and the
    // branches below prefer the record.
    const bool record = Get_GlobalData_Addr(data, &kind, &first, &last) != 0;
    QString text;
    const bool hasText = Get_GlobalData_Text(data, &text) != 0;
    if (column < kDumpAddressChars) {
        if (isDragRunning()) return 0;
        // A record supplies its first address, whether it is a range or a single address; only
        // plain text has to be evaluated.
        std::uint32_t address = first;
        if (!record) {
            if (!hasText || !model_->EvaluateDroppedAddress(text.trimmed().toStdString(), address)) {
                model_->errors().current();
                return 0;
            }
        }
        if (!ChangeViewAddress(address)) model_->errors().current();
        // The drop counts as handled even when the view could not go to the address.
        return 1;
    }
    const int offset = model_->unitOffset(column);
    const std::uint32_t destination = model_->unitAddress(row, offset);
    // Only a range can be moved. A single address record falls through to its text, and without
    // text the drop is refused.
    if (record && (kind & 1u) != 0) {
        // The question comes before anything is written, and a refusal leaves the memory as it is.
        if (qel::host::askMemoryChange(this) && model_->DropRange(first, last, destination)) viewport()->update();
    } else if (hasText) {
        if (qel::host::askMemoryChange(this)) {
            if (const auto bytes = DroppedBytes(text)) {
                if (model_->DropText(destination, *bytes)) viewport()->update();
            } else {
                model_->errors().current();
            }
        }
    } else {
        return 0;
    }
    // Reached after a refused question or a failed write as well, since the drop was taken by this
    // window.
    qel::host::activateFrame(this);
    return 1;
}
