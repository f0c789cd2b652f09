// The memory window's mouse, keys, editing, context menu and drag and drop.
#include "host/datawin/dialogs/disp_address_dlg.h"
#include "host/datawin/dialogs/mem_data_dlg.h"
#include "host/datawin/dialogs/mem_move_dlg.h"
#include "host/datawin/memaccess/text_bytes.h"
#include "platform/system/code_page.h"
#include "host/datawin/memory/follow_sp_dlg.h"
#include "host/datawin/memory/mem_wnd.h"
#include "host/datawin/memory/memwin_core_view.h"
#include "host/frame/dragdrop/drag_formats.h"
#include "host/frame/views/drop_effects.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "platform/ui/ui_services.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

using qel::host::MemoryViewModel;
namespace mem_cmd = qel::host::memory_command;

// ---- keys ------------------------------------------------------------------

void CMemwinCoreView::keyPressEvent(QKeyEvent* event) {
    // Both branches fall through to the base class at the end, so it also sees the keys handled
    // here.
    if (event->key() == Qt::Key_Escape) {
        model_->CollapseSelection();
        viewport()->update();
    } else if (const auto how = qel::host::scrollOfKey(event->key())) {
        // A maximum of zero means there is nothing to scroll, so the key does nothing in this
        // view.
        if (model_->verticalBar().maximum > 0) ScrollVertical(*how);
    }
    CCoreView::keyPressEvent(event);
}

// ---- mouse -----------------------------------------------------------------

void CMemwinCoreView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return CCoreView::mousePressEvent(event);
    setFocus();
    const QPoint point = event->position().toPoint();
    // OnSelectTimer has no event of its own and takes the pointer's place from here.
    lastMouse_ = point;
    // The top line's height is a heading strip where only the border can be grabbed, one pixel
    // either side: a border at 200 answers to 199 through 201.
    if (point.y() < lineHeight_) {
        if (std::abs(point.x() - BorderX()) <= 1) {
            borderDragging_ = true;
            borderFeedback_ = BorderX();
            viewport()->update();
        }
        return;
    }
    const int row = RowAt(point.y());
    if (point.x() < AddressWidth()) {
        Set_DragStart(point);
        return;
    }
    // A press inside the selection may begin a drag of it, so the selection is left alone until
    // the button comes up.
    if (model_->selected(model_->lineAddress(row - 1))) {
        Set_DragStart(point);
        return;
    }
    selecting_ = true;
    model_->BeginSelection(row);
    // The grab keeps moves and the release coming when the pointer leaves the viewport.
    // mouseReleaseEvent must give it back and stop the timer.
    viewport()->grabMouse();
    selectTimer_.start();
    viewport()->update();
}

void CMemwinCoreView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    lastMouse_ = point;
    Start_DragDrop(point);
    if (viewport()->width() < BorderX()) return;
    if (selecting_) {
        if (model_->ExtendSelection(RowAt(point.y()))) viewport()->update();
    } else if (borderDragging_) {
        // Only the feedback position follows the pointer; the model's border stays put until the
        // release.
        borderFeedback_ = ClampBorder(point.x());
        viewport()->update();
    } else {
        const bool onBorder = point.y() < lineHeight_ && std::abs(point.x() - BorderX()) <= 1;
        viewport()->setCursor(onBorder ? Qt::SplitHCursor : Qt::ArrowCursor);
    }
}

// Keeps a selection growing while the pointer rests outside the viewport, where no move events
// arrive to do it.
void CMemwinCoreView::OnSelectTimer() {
    if (!selecting_) return;
    const QPoint point = lastMouse_;
    // Scrolling comes before extending, so the edge row already stands for the newly revealed line
    // when the selection reaches it.
    if (point.y() < 0) ScrollVertical(MemoryViewModel::Scroll::LineUp);
    else if (point.y() > viewport()->height()) ScrollVertical(MemoryViewModel::Scroll::LineDown);
    // Over the heading, at y = 10 say, the selection reaches row 1 without scrolling; only a
    // negative y scrolls up as well.
    if (point.y() < lineHeight_) model_->ExtendSelection(1);
    else if (point.y() > viewport()->height()) model_->ExtendSelection(ClientLines());
    viewport()->update();
}

void CMemwinCoreView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return CCoreView::mouseReleaseEvent(event);
    const QPoint point = event->position().toPoint();
    // Done before the branches below, so the press point is forgotten however the press ends.
    Reset_DragStart();
    if (borderDragging_) {
        borderDragging_ = false;
        const int x = ClampBorder(point.x());
        // A shift of one pixel or less counts as a plain click: from 200, a release at 201 changes
        // nothing and leaves borderPlaced_ as it was, while 202 places the border.
        if (std::abs(x - BorderX()) > 1) {
            model_->setBorderX(x);
            borderPlaced_ = true;
        }
        viewport()->update();
        return;
    }
    if (selecting_) {
        selectTimer_.stop();
        viewport()->releaseMouse();
        model_->ReleaseSelection(RowAt(point.y()), true);
        selecting_ = false;
        viewport()->update();
        return;
    }
    if (point.y() < lineHeight_) return;
    // Reached when no selection was being drawn, as after a press in the address column or inside
    // the selection; false tells the model so.
    model_->ReleaseSelection(RowAt(point.y()), false);
    viewport()->update();
}

void CMemwinCoreView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->button() != Qt::LeftButton || point.y() < lineHeight_) return;
    const int row = RowAt(point.y());
    if (point.x() < AddressWidth()) {
        OnDisplayAddress();
        return;
    }
    // True when the view starts at address 0 and the scroll area ends at the value the core
    // reports; a core without that entry counts as 0.
    const bool wholeMemory = model_->top() == 0 && model_->areaEnd() == static_cast<std::uint32_t>(
                                 model_->core().IN1_Get_mcu_info ? model_->core().IN1_Get_mcu_info(296) : 0);
    // A double click below the last line shown is ignored, except when the whole memory is in
    // view.
    if (row > model_->linesShown() && !wholeMemory) return;
    OnSet(model_->lineAddress(row - 1));
}

// ---- editing ---------------------------------------------------------------

void CMemwinCoreView::OnSet(std::uint32_t address) {
    MemoryViewModel& model = *model_;
    CMemSetDlg dialog(model.dialogType(), model.unit(), model.radix(), model.code(), address, this);
    dialog.SetErrors(model.errors());
    // Type 1 edits a number, the others text. If the read fails the dialog still opens, only
    // without the present value filled in.
    if (model.dialogType() == 1) {
        std::uint32_t value = 0;
        if (model.access().ReadValue(address, model.unit(), &value))
            dialog.m_strData = QString::fromStdString(qel::host::CMemAccess::FormatValue(value, model.unit(), model.radix()));
    } else {
        // Four bytes hold the largest unit the menu offers, so a wider unit would need a larger
        // buffer.
        char bytes[4] = {};
        if (model.access().ReadBytes(address, model.unit(), bytes)) {
            const std::string text = model.access().FormatText(bytes, model.unit(), model.code());
            // Text in code 1 is shown as it is; for other codes it is converted from Shift-JIS,
            // and a failed conversion leaves the field empty.
            const auto shown = model.code() == 1 ? std::optional<std::string>(text) : qel::system::shiftJisToUtf8(text);
            dialog.m_strData = QString::fromStdString(shown.value_or(std::string()));
        }
    }
    if (dialog.DoModal() != QDialog::Accepted) return;
    // The address comes back from the dialog, not from the argument, since it may have been edited
    // there. Text is still written in the model's unit.
    const int written = dialog.m_nMode == 1
                            ? model.access().WriteValue(dialog.m_dwAddress, dialog.m_nLength, dialog.m_lValue)
                            : model.access().WriteString(dialog.m_dwAddress, model.unit(), dialog.m_nCode, dialog.m_strBytes);
    if (!written) model.errors().current();
}

void CMemwinCoreView::OnFill() {
    MemoryViewModel& model = *model_;
    // The selection, put in ascending order, only seeds the dialog; the fill uses the range the
    // dialog returns.
    const auto [start, end] = model.orderedSelection();
    CMemFillDlg dialog(model.dialogType(), model.unit(), model.radix(), model.code(), start, end, this);
    dialog.SetErrors(model.errors());
    if (dialog.DoModal() != QDialog::Accepted) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int filled =
        dialog.m_nMode == 1
            ? model.access().FillValue(dialog.m_dwStart, dialog.m_dwEnd, dialog.m_nLength, static_cast<std::uint32_t>(dialog.m_lValue))
            : model.access().FillString(dialog.m_dwStart, dialog.m_dwEnd, model.unit(), dialog.m_nCode, dialog.m_strBytes);
    // Override cursors stack, so each set needs its restore; it is done before the error is raised
    // so the wait cursor does not linger.
    QApplication::restoreOverrideCursor();
    if (!filled) model.errors().current();
}

void CMemwinCoreView::OnMove() {
    const auto [start, end] = model_->orderedSelection();
    const auto choice = qel::host::askMemoryMove(this, model_->errors(), start, end);
    // An empty choice means the dialog was cancelled: nothing is moved and no error is raised.
    if (choice && !model_->DebugMove(choice->start, choice->end, choice->destination)) model_->errors().current();
}

void CMemwinCoreView::OnFollowDialog() {
    CFollowSPDlg dialog(model_->following() ? 1 : 0, model_->followRow(), *model_, this);
    if (dialog.DoModal() != QDialog::Accepted) return;
    // The new setting must be stored first, because the follow step below reads following() and
    // followRow() back from the model.
    model_->setFollow(dialog.m_bFollow != 0, dialog.m_nRow);
    viewport()->update();
    if (model_->following() && model_->FollowRegister(model_->followRow())) UpdateBar();
    emit CommandStatesChanged();
}

// ---- context menu ----------------------------------------------------------

std::unique_ptr<QMenu> CMemwinCoreView::ContextMenu() {
    // The caller owns the menu, and the submenus made by addMenu belong to it and go with it.
    auto menu = std::make_unique<QMenu>();
    auto add = [this](QMenu* into, std::uint32_t id, const QString& text) {
        return qel::host::addCommandItem(into, this, id, text);
    };
    auto optionText = [this](std::uint32_t id, const char* fallback) { return qel::host::optionMenuText(*this, id, fallback); };
    add(menu.get(), mem_cmd::kSet, optionText(mem_cmd::kSet, "&Set..."));
    add(menu.get(), mem_cmd::kFill, optionText(mem_cmd::kFill, "&Fill..."));
    add(menu.get(), mem_cmd::kMove, optionText(mem_cmd::kMove, "&Move..."));
    menu->addSeparator();
    add(menu.get(), mem_cmd::kByte, QStringLiteral("&Byte"));
    add(menu.get(), mem_cmd::kWord, QString::fromStdString(model_->unitName(2)));
    add(menu.get(), mem_cmd::kLword, QString::fromStdString(model_->unitName(4)));
    menu->addSeparator();
    QMenu* radix = menu->addMenu(QStringLiteral("Radi&x"));
    add(radix, mem_cmd::kBin, QStringLiteral("&Bin"));
    add(radix, mem_cmd::kDec, QStringLiteral("&Dec"));
    add(radix, mem_cmd::kHex, QStringLiteral("&Hex"));
    add(radix, mem_cmd::kAscii, QStringLiteral("&ASCII"));
    if (model_->IsJapanese()) {
        add(radix, mem_cmd::kSjis, QStringLiteral("&SJIS"));
        add(radix, mem_cmd::kJis, QStringLiteral("&JIS"));
    }
    menu->addSeparator();
    // Registers are offered only while the target is stopped and there are rows to list.
    if (model_->stopped() && model_->registerRows() > 0) {
        QMenu* registers = menu->addMenu(QStringLiteral("Re&gister"));
        // The row is carried in the command id: row 3 becomes kFollowFirst + 3. The ids from
        // kFollowFirst on must therefore stay free for as many rows as the model has.
        for (int row = 0; row < model_->registerRows(); ++row)
            add(registers, mem_cmd::kFollowFirst + static_cast<std::uint32_t>(row),
                QString::fromStdString(model_->registerMenuText(row)));
        add(registers, mem_cmd::kFollowDialog, CMemWnd::FollowDialogText(*model_));
        menu->addSeparator();
    }
    add(menu.get(), mem_cmd::kRefresh, optionText(mem_cmd::kRefresh, "&Refresh"));
    menu->addSeparator();
    add(menu.get(), mem_cmd::kScrollArea, optionText(mem_cmd::kScrollArea, "S&croll Area..."));
    menu->addSeparator();
    add(menu.get(), mem_cmd::kFont, optionText(mem_cmd::kFont, "&Font..."));
    return menu;
}

void CMemwinCoreView::contextMenuEvent(QContextMenuEvent* event) {
    // exec blocks until the menu closes, so the menu outlives its use and is freed on return.
    const std::unique_ptr<QMenu> menu = ContextMenu();
    menu->exec(event->globalPos());
}

// ---- drag and drop ---------------------------------------------------------

void CMemwinCoreView::StartDragDrop(QPoint pressPoint) {
    if (pressPoint.y() < lineHeight_) return;
    const int row = RowAt(pressPoint.y());
    auto* data = new QMimeData;
    // Right of the address column the drag carries the selection as a kind 5 record plus its text.
    // From the address column it carries one line's address as kind 4, with no text. DropTarget
    // tells them apart by the lowest bit.
    if (pressPoint.x() > AddressWidth()) {
        const auto [start, end] = model_->orderedSelection();
        Cache_GlobalData_Addr(data, 5, start, end);
        Cache_GlobalData_Text(data, QString::fromStdString(model_->DragText()));
    } else {
        const std::uint32_t address = model_->lineAddress(row - 1);
        Cache_GlobalData_Addr(data, 4, address, address);
        Show_DragStartRect(QRect(0, row * lineHeight_, AddressWidth(), lineHeight_));
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // exec returns only once the drag is over, so the start rectangle stays up throughout and is
    // hidden afterwards. Qt disposes of the drag object, which owns the data.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    Hide_DragStartRect();
    viewport()->update();
}

std::uint32_t CMemwinCoreView::GetDropEffect(const QMimeData* data, std::uint32_t, QPoint point) {
    const int row = RowAt(point.y());
    // The heading and anything below the visible lines refuse a drop.
    if (row < 1 || row > model_->visibleLines()) return qel::host::kDropEffectNone;
    std::uint32_t kind = 0, first = 0, last = 0;
    // An address record may land on the data column at any time, but on the address column only
    // when isDragRunning() is false; DropTarget refuses the same case.
    if (Get_GlobalData_Addr(data, &kind, &first, &last))
        return point.x() > AddressWidth() || !isDragRunning() ? qel::host::kDropEffectCopy : qel::host::kDropEffectNone;
    QString text;
    return Get_GlobalData_Text(data, &text) ? qel::host::kDropEffectCopy : qel::host::kDropEffectNone;
}

int CMemwinCoreView::AutoScrollDrop(const QMimeData*, std::uint32_t, QPoint point) {
    const auto unit = static_cast<std::uint32_t>(model_->unit());
    // The mask rounds the area's start down to a unit boundary and relies on the unit being a
    // power of two: 0x1003 with unit 4 gives 0x1000.
    if (point.y() < lineHeight_ && model_->top() > (model_->areaStart() & ~(unit - 1))) {
        ScrollVertical(MemoryViewModel::Scroll::LineUp);
        return 1;
    }
    // Worked out in 64 bits so that it cannot wrap near the top of memory. From 0xFFFFFFF0 with 8
    // lines of 4 bytes it is 0x10000000C; in 32 bits it would be 0xC and scrolling would go on.
    const std::uint64_t lastShown = std::uint64_t{model_->top()} + std::uint64_t(model_->visibleLines() - 1) * unit;
    if (point.y() > viewport()->height() - lineHeight_ / 2 && lastShown < (model_->areaEnd() & ~(unit - 1))) {
        ScrollVertical(MemoryViewModel::Scroll::LineDown);
        return 1;
    }
    return 0;
}

QRect CMemwinCoreView::DrawDropRect(const QMimeData*, std::uint32_t, QPoint point) {
    const int row = RowAt(point.y());
    if (row < 1) return {};
    // The highlight splits at the address column as DropTarget does, showing whether the drop will
    // move the view or change memory.
    if (point.x() < AddressWidth()) return QRect(0, row * lineHeight_, AddressWidth(), lineHeight_);
    return QRect(AddressWidth(), row * lineHeight_, viewport()->width() - AddressWidth(), lineHeight_);
}

int CMemwinCoreView::DropTarget(const QMimeData* data, std::uint32_t, QPoint point) {
    const int row = RowAt(point.y());
    if (row < 1) return 0;
    std::uint32_t kind = 0, first = 0, last = 0;
    const bool record = Get_GlobalData_Addr(data, &kind, &first, &last) != 0;
    QString text;
    const bool hasText = Get_GlobalData_Text(data, &text) != 0;
    // A drop on the address column only moves the view and writes nothing. A record's first
    // address wins; without one, the trimmed text is evaluated as an address.
    if (point.x() < AddressWidth()) {
        if (isDragRunning()) return 0;
        std::uint32_t address = first;
        if (!record && (!hasText || !model_->EvaluateDroppedAddress(text.trimmed().toStdString(), address))) {
            model_->errors().current();
            return 0;
        }
        // A failed jump is reported, yet the drop still counts as handled.
        if (!GoToAddress(address)) model_->errors().current();
        return 1;
    }
    const std::uint32_t destination = model_->lineAddress(row - 1);
    // Only kinds with the lowest bit set, such as 5, name a range to copy. Kind 4 fails the test
    // and goes on to the text branch, or is refused if there is no text.
    if (record && (kind & 1u) != 0) {
        if (qel::host::askMemoryChange(this) && model_->DropRange(first, last, destination)) viewport()->update();
    } else if (hasText) {
        // The person is asked before any byte is converted or written.
        if (qel::host::askMemoryChange(this)) {
            const auto bytes = qel::host::textBytes(text.toStdString(), model_->code());
            if (!bytes) {
                // The error id has to be set before current() is called, as the conversion itself
                // only reports an empty result.
                if (model_->core().ERR_SetErrID) model_->core().ERR_SetErrID(qel::host::kErrDataOutOfRange);
                model_->errors().current();
            } else if (model_->DropText(destination, *bytes)) {
                viewport()->update();
            }
        }
    } else {
        return 0;
    }
    // Also reached when the person declines or the write fails, so the frame comes forward and the
    // drop counts as handled.
    qel::host::activateFrame(this);
    return 1;
}
