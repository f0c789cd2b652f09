// The source view's mouse: selecting text and lines, the break and pass
// columns, the context menu, dragging addresses and text out and dropping
// addresses, function names and files in.
#include "host/srcwin/src_view.h"

#include "host/frame/dialogs/find_dlg.h"
#include "host/frame/dragdrop/drag_formats.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/idelink/ide_link.h"
#include "host/frame/mainframe/commands_follow_work.h"
#include "host/frame/mainframe/greyed_by_work.h"
#include "host/frame/views/drop_effects.h"
#include "host/frame/views/dropped_files.h"
#include "host/srcwin/source_view_commands.h"
#include "host/srcwin/src_wnd.h"
#include "platform/window/target_turn.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

namespace cmd = qel::srcwin::cmd;
using qel::srcwin::kDisasmMode;
using qel::srcwin::kMixMode;
using qel::srcwin::kSourceMode;

namespace {

// A bit, not a plain value: StartDragDrop puts it into the address data and DropTarget tests for
// it with a mask.
constexpr std::uint32_t kAddressDragKind = 2;
// Counted in bytes of the local encoding: a path of 260 is taken, one of 261 is not.
constexpr int kLongestDroppedPath = 260;

}  // namespace

// Row 1 is the first text row, so callers turn away anything below 1. An unknown character height
// gives 0 and is turned away the same way.
int CSrcView::rowAt(QPoint point) const { return GetcyChar() > 0 ? point.y() / GetcyChar() : 0; }

int CSrcView::textColumnAt(QPoint point) const { return ScrolledGrid(kColText).columnAt(point.x()); }

bool CSrcView::RowAddress(int row, std::uint32_t* address) {
    return model_->SelectedRowAddress(row, address) == 1;
}

// The left button acts by column and display mode: it arms a drag, begins a text selection or
// selects the row's address. The base class gets the event in each case.
void CSrcView::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    int id = -1;
    const int row = rowAt(point);
    auto& m = *model_;
    // A null menu is not always a refusal: with a single event to offer, HardwareEventMenu sets it
    // at once and has nothing to show. A menu it does return deletes itself on closing.
    if (event->button() == Qt::RightButton && row >= 1 && PtInColumn(point, &id) && id == kColBreak)
        if (QMenu* menu = HardwareEventMenu(point)) menu->popup(viewport()->mapToGlobal(point));
    if (event->button() == Qt::LeftButton && row >= 1 && PtInColumn(point, &id)) {
        if (id == kColAddress) {
            // Only arms the drag; mouseMoveEvent is what gets it going.
            Set_DragStart(point);
        } else if (id == kColText && m.displayMode() == kSourceMode) {
            std::string text;
            // A press inside the selection may be the start of dragging it, so the selection is
            // kept. Anywhere else in the text a new one begins.
            if (selectionRect_.contains(point) && m.GetFindString(text) && !doubleClicking_) {
                Set_DragStart(point);
            } else {
                m.BeginSelection(m.topLine() + row - 1, textColumnAt(point));
                viewport()->update();
            }
        } else if ((id == kColText || id == kColCode || id == kColLabel) && m.displayMode() == kMixMode) {
            std::int32_t p0 = 0;
            // Mixed rows are counted by buffer position, not by source line. p0 is the position of
            // the top row, so the pressed row is p0 + row - 1.
            m.mix().LineToBuffPos(std::uint32_t(m.topLine()), &p0);
            std::uint32_t line = 0;
            if (m.mix().BuffPosToLine(p0 + row - 1, &line)) {
                std::uint32_t a = 0;
                if (line != 0) {
                    const auto& core = Core();
                    m.selectedAddressValid =
                        core.LOAD_LineToAddr &&
                        core.LOAD_LineToAddr(m.file().GetFilename().c_str(), line, &a) == 1;
                } else {
                    m.selectedAddressValid = m.mix().BuffPosToAddr(p0 + row - 1, &a) != 0;
                }
                // A row without an address clears only the valid flag; the old address stays
                // stored, so read it only while the flag is set.
                if (m.selectedAddressValid) m.selectedAddress = a;
            }
            viewport()->update();
        } else if ((id == kColText || id == kColCode || id == kColLabel) && m.displayMode() == kDisasmMode) {
            std::int32_t p0 = 0;
            // A top address that the buffer does not hold makes counting start at its beginning.
            if (!m.disasm().AddrToBuffPos(m.topAddress(), &p0)) p0 = 0;
            std::uint32_t a = 0;
            m.selectedAddressValid = m.disasm().BuffPosToAddr(p0 + row - 1, &a) != 0;
            if (m.selectedAddressValid) m.selectedAddress = a;
            viewport()->update();
        }
    }
    CVqbView::mousePressEvent(event);
}

// A drag gets the first chance at the move, then a selection under way, and only then the tip
// timer.
void CSrcView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    Start_DragDrop(point);
    auto& m = *model_;
    // The tip belongs to one point, so the first move away from it hides the tip.
    if (point != tipPoint_) tip_.ShowWindow(0);
    if (m.selecting) {
        // Only the column is passed on, so moving to another row does not change which line is
        // selected.
        m.ExtendSelection(textColumnAt(point));
        viewport()->update();
        return;
    }
    QRect cell;
    if (m.displayMode() == kSourceMode && GetRectColumn(kColText, 0, cell) && point.x() > cell.left()) {
        tipPoint_ = point;
        // Each move over the text starts the 500 ms again, so the tip comes only once the mouse
        // rests.
        tipTimer_.start(500);
    }
    CVqbView::mouseMoveEvent(event);
}

// A press that never became a drag is forgotten here; otherwise the next move could still start
// one.
void CSrcView::mouseReleaseEvent(QMouseEvent* event) {
    Reset_DragStart();
    if (model_->selecting) {
        model_->EndSelection();
        viewport()->update();
    }
    CVqbView::mouseReleaseEvent(event);
}

// The column decides: line and address run a view command, pass and break work on breakpoints, and
// text selects a word. Outside the columns and above the first row the base class takes over, as
// it does in edit mode.
void CSrcView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (IsEditMode()) {
        CVqbView::mouseDoubleClickEvent(event);
        return;
    }
    // The first press of the double click may have armed a drag.
    Reset_DragStart();
    const QPoint point = event->position().toPoint();
    int id = -1;
    const int row = rowAt(point);
    if (!PtInColumn(point, &id) || row < 1) {
        CVqbView::mouseDoubleClickEvent(event);
        return;
    }
    auto& m = *model_;
    std::uint32_t address = 0;
    switch (id) {
    case kColLine: OnCommand(cmd::kViewSource); return;
    case kColAddress: OnCommand(cmd::kViewAddress); return;
    case kColPass:
        if (RowAddress(row, &address) && m.BreaksChangeable()) {
            const auto& core = Core();
            std::int32_t kind = 0;
            // Where a break already covers the address, this column does not remove it: kind 256
            // opens its pass count, and other kinds are left alone. An address without one is
            // toggled as in the break column.
            if (m.InBreakArea(address)) {
                if (core.IN1_Search_BP && core.IN1_Search_BP(address, &kind) && kind == 256) OnPassCount(address);
                return;
            }
            m.ToggleBreak(address);
            viewport()->update();
        }
        return;
    case kColBreak:
        if (m.BreaksChangeable() && RowAddress(row, &address)) {
            m.ToggleBreak(address);
            viewport()->update();
        }
        return;
    case kColText:
        if (m.displayMode() != kSourceMode) return;
        doubleClicking_ = true;
        // Sets the selection to the clicked place and ends it at once, so that later moves do not
        // stretch it. SelectWord then works from that place.
        m.BeginSelection(m.topLine() + row - 1, textColumnAt(point));
        m.selecting = false;
        doubleClicking_ = false;
        m.SelectWord();
        viewport()->update();
        return;
    default: CVqbView::mouseDoubleClickEvent(event);
    }
}

// The line and address columns keep the base class's menu. Elsewhere the event is accepted even if
// no menu comes up, so it does not travel on to a parent widget.
void CSrcView::contextMenuEvent(QContextMenuEvent* event) {
    int id = -1;
    if (!PtInColumn(event->pos(), &id)) {
        event->accept();
        return;
    }
    if (id == kColLine || id == kColAddress) {
        CVqbView::contextMenuEvent(event);
        return;
    }
    event->accept();
    tipPoint_ = QPoint(-1, -1);
    tip_.ShowWindow(CVqbTip::kHide);
    if (QMenu* menu = ContextMenu(event->pos())) menu->popup(event->globalPos());
}

// Builds the menu for the label, code and text columns and returns null elsewhere. The menu
// deletes itself on closing, so the caller must not keep it. Entries send their id through
// OnCommand.
QMenu* CSrcView::ContextMenu(QPoint clientPoint) {
    int id = -1;
    if (!PtInColumn(clientPoint, &id) || (id != kColLabel && id != kColCode && id != kColText)) return nullptr;
    const auto& core = Core();
    // A core without this query reads as 0, which leaves the optional entries out.
    const auto service = [&core](std::int32_t n) { return core.IN1_Get_service_info ? core.IN1_Get_service_info(n) : 0; };
    const long mode = model_->displayMode();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Work holding the target shows as the target running; the target runs
    // only while a step, go or return has it.
    const bool runsAtRest =
        runState() == 260 && (!qel::host::CommandsFollowWork::workHolds() || qel::win::runOwnsTarget());
    // Notes two states for each entry: whether it is usable now, and whether it would be with
    // runsAtRest in place of the present run state. The second is kept with the action for
    // GreyedByWork.
    const auto add = [this, menu, runsAtRest](std::uint32_t command, const char* text) {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setData(command);
        action->setEnabled(OnUpdateCommand(command).enabled);
        qel::host::GreyedByWork::noteUsableAtRest(*action, commandState(command, runsAtRest).enabled);
        connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
        return action;
    };
    const bool cLevel = service(276) != 0;
    // Stays null without C-level support, as do the two C watch entries, which is why the loop
    // below tests its pointers.
    QAction* jump = cLevel ? add(cmd::kJumpToFunction, "Jump to function") : nullptr;
    QAction* open = add(cmd::kOpenSourceWindow, "Open Source Window");
    add(cmd::kSetPcHere, "Set PC here");
    menu->addSeparator();
    QAction* cWatch = cLevel ? add(cmd::kAddCWatch, "Add C Watch...") : nullptr;
    QAction* cPointer = cLevel ? add(cmd::kAddCWatchPointer, "Add C Watch Pointer...") : nullptr;
    QAction* asmWatch = add(cmd::kAddAsmWatch, "Add ASM Watch...");
    QAction* bitWatch = add(cmd::kBitAddAsmWatch, "BitAdd ASM Watch...");
    menu->addSeparator();
    if (qel::host::idelink::ideLink().IsActive()) add(cmd::kOpenWithZat, "Open with ZAT");
    QAction* editor = add(cmd::kOpenEditor, "Open Editor");
    if (service(1023) != 0) {
        menu->addSeparator();
        add(cmd::kLineAssemble, "Line Assemble...");
    }
    // These entries work on selected source text. They are switched off after add() because add()
    // sets the state from the command alone.
    if (mode != kSourceMode)
        for (QAction* a : {jump, open, cWatch, cPointer, asmWatch, bitWatch})
            if (a) a->setEnabled(false);
    if (editor && (mode == kDisasmMode || !OnUpdateCommand(cmd::kOpenEditor).enabled)) editor->setEnabled(false);
    if (mode == kMixMode) add(cmd::kSaveMix, "Save Mix...");
    // Built without add(), so its entry gets no enabled state; the conditions here decide whether
    // it appears at all.
    if (runState() == 261 && mode == kSourceMode) {
        menu->addSeparator();
        QMenu* edit = menu->addMenu(QStringLiteral("Edit"));
        QAction* on = edit->addAction(QStringLiteral("On"));
        on->setData(cmd::kEditOn);
        connect(on, &QAction::triggered, this, [this] { OnCommand(cmd::kEditOn); });
    }
    return menu;
}

// ---- drag and drop -------------------------------------------------------

void CSrcView::StartDragDrop(QPoint pressPoint) {
    // Two things can be dragged: a row's address, and selected source text when the press was
    // inside the selection. Any other press ends without a drag.
    const int row = rowAt(pressPoint);
    int id = -1;
    if (row < 1 || !PtInColumn(pressPoint, &id)) return;
    auto* data = new QMimeData;
    QRect cell;
    std::uint32_t address = 0;
    std::string text;
    if (id == kColAddress && RowAddress(row, &address)) {
        // First and last are the same, a range of one address.
        Cache_GlobalData_Addr(data, kAddressDragKind, address, address);
        GetRectColumn(kColAddress, row, cell);
    } else if (id == kColText && model_->displayMode() == kSourceMode && selectionRect_.contains(pressPoint) &&
               model_->GetFindString(text)) {
        Cache_GlobalData_Text(data, QString::fromLocal8Bit(text.c_str()));
        cell = selectionRect_;
    } else {
        // No drag has taken the data over, so it is freed here. Further down setMimeData passes it
        // to the QDrag.
        delete data;
        return;
    }
    Show_DragStartRect(cell);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Returns only when the drag has ended, so the start rectangle stays visible for its whole
    // length.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    Hide_DragStartRect();
}

// Answers while something hovers and changes nothing. Text is welcomed over source text without
// checking that it names a function; DropTarget finds that out on the drop.
std::uint32_t CSrcView::GetDropEffect(const QMimeData* data, std::uint32_t, QPoint point) {
    const int row = rowAt(point);
    if (row < 1 || row >= int(GetLineMax())) return qel::host::kDropEffectNone;
    int id = -1;
    if (!PtInColumn(point, &id)) return qel::host::kDropEffectNone;
    std::uint32_t kind = 0, first = 0, last = 0;
    if (id == kColAddress && Get_GlobalData_Addr(data, &kind, &first, &last))
        return isDragRunning() ? qel::host::kDropEffectNone : qel::host::kDropEffectCopy;
    QString text;
    if (id == kColText && model_->displayMode() == kSourceMode && Get_GlobalData_Text(data, &text))
        return qel::host::kDropEffectCopy;
    return qel::host::kDropEffectNone;
}

// Only an address cell is outlined; an empty rectangle means there is nothing to draw.
QRect CSrcView::DrawDropRect(const QMimeData*, std::uint32_t, QPoint point) {
    int id = -1;
    QRect cell;
    if (!PtInColumn(point, &id) || id != kColAddress || rowAt(point) < 1) return {};
    GetRectColumn(kColAddress, rowAt(point), cell);
    return cell;
}

// Returns 1 when the drop is taken and 0 when it is refused. An address or a function's name ends
// up as one address for ChgViewAddr, and the window is activated only after that worked. In edit
// mode the drop just activates the window.
int CSrcView::DropTarget(const QMimeData* data, std::uint32_t, QPoint point) {
    const auto activate = [this] {
        // Climbs to the nearest MDI window around the view. It reports 1 even if there is none.
        for (QWidget* up = parentWidget(); up; up = up->parentWidget())
            if (auto* frame = qobject_cast<QMdiSubWindow*>(up)) {
                if (frame->mdiArea()) frame->mdiArea()->setActiveSubWindow(frame);
                break;
            }
        return 1;
    };
    if (IsEditMode()) return activate();
    int id = -1;
    PtInColumn(point, &id);
    std::uint32_t kind = 0, first = 0, last = 0;
    std::uint32_t address = 0;
    if (Get_GlobalData_Addr(data, &kind, &first, &last)) {
        // The mask lets combined kinds through: 3 & 2 is 2 and is accepted, 1 & 2 is 0 and is
        // refused.
        if (isDragRunning() || (kind & kAddressDragKind) == 0 || id != kColAddress) return 0;
        address = first;
    } else {
        QString text;
        if (model_->displayMode() != kSourceMode || id != kColText || !Get_GlobalData_Text(data, &text)) return 0;
        const auto& core = Core();
        const QByteArray name = text.trimmed().toLocal8Bit();
        const char* file = nullptr;
        std::uint16_t line = 0;
        // Text that is not a known function's name is refused silently. A known function whose
        // address cannot be worked out is reported.
        if (!core.LOAD_GetFUNCinfo || core.LOAD_GetFUNCinfo(nullptr, name.constData(), &file, &line) != 1) return 0;
        if (!core.EXP_Eval || !core.EXP_Eval(name.constData(), 16, 0, &address)) {
            ShowError();
            return 0;
        }
    }
    if (ChgViewAddr(address) != 1) {
        ShowError();
        return 0;
    }
    return activate();
}

// Only the first of several files is opened, from its first line. In edit mode the drop is
// ignored, so the text being edited is not replaced.
void CSrcView::OnDropFiles(const QStringList& files) {
    if (IsEditMode() || files.isEmpty()) return;
    const QByteArray path = files.front().toLocal8Bit();
    // An over-long path is refused rather than cut to another file's name.
    if (path.size() > kLongestDroppedPath) return;
    ChgViewSource(path.constData(), 1);
}

// The find dialog reports back through events. On closing, find_ must become null, since
// FindString and OnEditFind would otherwise use a dialog that is gone.
bool CSrcView::event(QEvent* event) {
    if (event->type() == FindDialogEvent::kType) {
        const int code = static_cast<FindDialogEvent*>(event)->code();
        if (code == FindDialogEvent::kClosed) find_ = nullptr;
        else if (code == FindDialogEvent::kFindNext) FindString();
        return true;
    }
    if (event->type() == qel::host::DropFilesEvent::kType) {
        OnDropFiles(static_cast<qel::host::DropFilesEvent*>(event)->files());
        return true;
    }
    return CVqbView::event(event);
}

// The mouse gone from the text leaves no tip behind: no move over the view
// follows to hide it.
bool CSrcView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave) {
        // Hiding alone would not do: a timer still running could open the tip after the mouse has
        // left.
        tipTimer_.stop();
        tip_.ShowWindow(CVqbTip::kHide);
    }
    return CVqbView::viewportEvent(event);
}

void CSrcView::focusInEvent(QFocusEvent* event) {
    CVqbView::focusInEvent(event);
    DispCaret_StatusBar(1);
    // A file changed on disk since it was read is read again; one that
    // can no longer be read is kept as it was, and the view says so.
    if (!IsEditMode() && model_->ReadAgainIfChanged()) {
        // The file read again may have a different number of lines, so the scroll range is set
        // before repainting. In edit mode the check is skipped altogether, because the editor
        // holds the text.
        SetVScrollBar();
        viewport()->update();
    }
}
