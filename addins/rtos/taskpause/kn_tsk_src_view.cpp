/*
 * Shows the code that belongs to the task selected in the list pane, and keeps the address that a
 * Come would run it to. Hints passed through the document drive it: a selection makes
 * `OnSelection` fetch the task's paused program counter or start address and move the listing
 * there, and a stop clears the come address. A click works the other way, storing an address in
 * the view's model and broadcasting so that the list pane can react. While the kernel version is
 * 0, the pane draws nothing and swallows mouse presses.
 */
#include "addins/rtos/taskpause/kn_tsk_src_view.h"

#include "addins/rtos/library/rtos_library.h"
#include "addins/rtos/taskpause/kn_tsk_color_dlg.h"
#include "addins/rtos/taskpause/kn_tsk_pause_view.h"
#include "addins/rtos/taskpause/kn_tsk_pause_wnd.h"
#include "addins/rtos/taskpause/task_pause_commands.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/srcwin/source_view_commands.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <strings.h>

using namespace qel::rtos;
using qel::srcwin::ColorPair;
using qel::srcwin::kDisasmMode;
using qel::srcwin::kMixMode;
using qel::srcwin::kSourceMode;
namespace cmd = qel::srcwin::cmd;

namespace {

constexpr long kHintColors = 1205;

}  // namespace

CKnTskSrcView::CKnTskSrcView(QWidget* parent) : CSrcView(parent) {
    setObjectName(QStringLiteral("CKnTskSrcView"));
    // The pane sits below the splitter, so the frame is some parents up and is found only if that
    // chain is complete when this runs. Without a frame `kernel_` stays null and `Version` answers
    // 0.
    if (CKnTskPauseWnd* frame = Frame()) {
        kernel_ = &frame->Kernel();
        frame->RegisterSourcePane(this);
    }
    Broadcast(CKnTskPauseView::kHintComeAddress);
}

CKnTskPauseWnd* CKnTskSrcView::Frame() const {
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* frame = qobject_cast<CKnTskPauseWnd*>(up)) return frame;
    }
    return nullptr;
}

CKnTskPauseView* CKnTskSrcView::ListPane() const {
    CKnTskPauseWnd* frame = Frame();
    return frame ? frame->ListPane() : nullptr;
}

std::uint32_t CKnTskSrcView::Version() const { return kernel_ ? kernel_->GetKernelVersion() : 0; }

void CKnTskSrcView::Broadcast(long hint) {
    if (CVqbDoc* document = vqbApp().GetDocument()) document->UpdateAllViews(this, hint, this);
}

bool CKnTskSrcView::ComeAddress(std::uint32_t& address) {
    if (!Model().selectedAddressValid) return false;
    address = Model().selectedAddress;
    return true;
}

void CKnTskSrcView::ClearComeAddress() {
    Model().selectedAddressValid = false;
    Broadcast(CKnTskPauseView::kHintComeAddress);
}

void CKnTskSrcView::SetFont(const qel::FontDescription& font) { SetFontDescription(font); }

// ---- colours ---------------------------------------------------------------

void CKnTskSrcView::SetSrcColor(ColorPair& colors, long line) {
    auto& m = Model();
    const auto& host = m.colors();
    colors = {host.m_ColorText, host.m_BkColorText};
    std::uint32_t address = 0;
    if (!pcShown_ || line < 1 || line > 0xFFFF ||
        m.lineToAddr().GetAddr(static_cast<std::uint16_t>(line), &address) != 1)
        return;
    bool inLine = address == pausedPc_;
    if (!inLine) {
        std::uint16_t found = 0;
        const char* file = nullptr;
        inLine = m.lineToAddr().SearchAddrToLine(pausedPc_, &found, &file, -1) && found == line && file &&
                 strcasecmp(file, m.file().GetFilename().c_str()) == 0;
    }
    if (inLine) colors = TaskPauseColors::shared().pair();
}

void CKnTskSrcView::SetMixColor(ColorPair& colors, unsigned long line, unsigned long address) {
    const auto& host = Model().colors();
    if (line != 0) {
        colors = {host.m_ColorMix, host.m_BkColorMix};
        return;
    }
    SetDisAsmColor(colors, address);
}

void CKnTskSrcView::SetDisAsmColor(ColorPair& colors, unsigned long address) {
    const auto& m = Model();
    // A mark is filled in only while it is valid, so an outdated address left in the model or in
    // `pausedPc_` colours nothing.
    PauseMarks marks;
    if (m.selectedAddressValid) marks.come = m.selectedAddress;
    if (pcShown_) marks.pausedPc = pausedPc_;
    colors = instructionColors(static_cast<std::uint32_t>(address), marks,
                               {m.colors().m_ColorText, m.colors().m_BkColorText});
}

// ---- host overrides --------------------------------------------------------

void CKnTskSrcView::SetVScrollBar() {
    if (Version() == 0) {
        verticalScrollBar()->setRange(1, 1);
        verticalScrollBar()->setValue(1);
        return;
    }
    CSrcView::SetVScrollBar();
}

void CKnTskSrcView::SetDispMode(long mode) {
    // The host changes the mode first, so a pane that reacts to the hint finds the new one.
    CSrcView::SetDispMode(mode);
    Broadcast(CKnTskPauseView::kHintDisplayMode);
}

// The host's part reads the pane's settings first, so that a load's move
// to task 1 happens in the saved display mode.
void CKnTskSrcView::OnInitialUpdate() {
    CSrcView::OnInitialUpdate();
    // A window opened after the program was loaded has missed the load's hint, so the same branch
    // is run by hand.
    if (programHasDebugInformation()) OnUpdate(nullptr, 1010, nullptr);
}

void CKnTskSrcView::OnSelection() {
    CKnTskPauseView* list = ListPane();
    // Goes first and in every case: an address chosen for one task must not remain as the target
    // of another.
    ClearComeAddress();
    int id = 0;
    if (!list || !list->GetSelectedTask(id)) {
        taskSelected_ = 0;
        selectedTask_ = -1;
        pcShown_ = false;
        return;
    }
    const bool changed = !taskSelected_ || id != selectedTask_;
    taskSelected_ = 1;
    selectedTask_ = id;
    std::uint32_t pc = 0;
    if (list->GetPausePC(id, pc)) {
        pausedPc_ = pc;
        pcShown_ = true;
        ChgViewPC(pc);
        return;
    }
    pcShown_ = false;
    std::uint32_t entry = 0;
    // The start address is shown only on a real change. Selecting task 3 twice moves to its start
    // the first time; the second hint leaves the listing where the user has put it.
    if (changed && list->GetTaskEntry(id, entry)) ChgViewAddr(entry);
}

void CKnTskSrcView::OnUpdate(CVqbDocView* sender, long hint, void* hintObject) {
    switch (hint) {
        case 1010:
            CSrcView::OnUpdate(sender, hint, hintObject);
            if (kernel_) kernel_->CheckSupport();
            // The version is asked for after the support check. Any version but 0 starts the pane
            // on task 1 with no paused address shown.
            if (Version() != 0) {
                taskSelected_ = 1;
                selectedTask_ = 1;
                pcShown_ = false;
                std::uint32_t entry = 0;
                if (CKnTskPauseView* list = ListPane(); list && list->GetTaskEntry(1, entry)) ChgViewAddr(entry);
            } else if (CKnTskPauseWnd* frame = Frame()) {
                frame->SetFilename(std::string());
            }
            break;
        case CKnTskPauseView::kHintSelection:
            if (Version() == 0) return;
            OnSelection();
            break;
        case 1002:
        case 1003:
        case 1004:
        case 1005:
        case 1006:
            // The host's part refills the listings and reads the program
            // counter again; the come address goes with the stop.
            CSrcView::OnUpdate(sender, hint, hintObject);
            // 1003 alone also drops the paused program counter; the other four hints leave it
            // shown.
            if (hint == 1003) pcShown_ = false;
            ClearComeAddress();
            Model().readPc();
            break;
        case 1001: break;
        default: CSrcView::OnUpdate(sender, hint, hintObject); return;
    }
    SetVScrollBar();
    viewport()->update();
}

void CKnTskSrcView::OnDraw(QPainter* painter) {
    if (Version() == 0) return;
    CSrcView::OnDraw(painter);
    SelectFont(painter);
    Draw3DTextOut(kColBreak, painter, 0, QStringLiteral("PAU"), 0, 1);
    ReleaseFont(painter);
}

// ---- commands --------------------------------------------------------------

CVqbCoreWnd::CommandState CKnTskSrcView::PaneCommandState(std::uint32_t id) {
    // `OnCommand` makes the same test, so a swallowed command neither looks available nor runs if
    // it arrives by another way.
    if (swallowedBySourcePane(id)) return {false, false};
    return OnUpdateCommand(id);
}

void CKnTskSrcView::OnCommand(std::uint32_t id) {
    if (swallowedBySourcePane(id)) return;
    switch (id) {
        case cmd::kColor: OnOptionColor(); return;
        case cmd::kViewPC:
            // Goes to the selected task's paused address in place of the host's own handling, and
            // does nothing when there is none.
            if (taskSelected_ && pcShown_) ChgViewPC(pausedPc_);
            return;
        default: CSrcView::OnCommand(id);
    }
}

void CKnTskSrcView::OnOptionColor() {
    auto& host = qel::srcwin::SourceViewColors::shared();
    auto& pause = TaskPauseColors::shared();
    CKnTskColorDlg dialog(this);
    dialog.m_ColorText = host.m_ColorText;
    dialog.m_BkColorText = host.m_BkColorText;
    dialog.m_ColorMix = host.m_ColorMix;
    dialog.m_BkColorMix = host.m_BkColorMix;
    dialog.m_ColorTP = pause.text;
    dialog.m_BkColorTP = pause.background;
    if (dialog.DoModal() != QDialog::Accepted) return;
    host.m_ColorText = dialog.m_ColorText;
    host.m_BkColorText = dialog.m_BkColorText;
    host.m_ColorMix = dialog.m_ColorMix;
    host.m_BkColorMix = dialog.m_BkColorMix;
    pause.text = dialog.m_ColorTP;
    pause.background = dialog.m_BkColorTP;
    if (CVqbDoc* document = vqbApp().GetDocument()) document->UpdateAllViews(nullptr, kHintColors, this);
}

// ---- mouse -----------------------------------------------------------------

void CKnTskSrcView::ChooseComeAddress(QPoint point) {
    auto& m = Model();
    const int height = GetcyChar();
    const int row = height > 0 ? point.y() / height : 0;  // 1: the first text row
    int id = -1;
    // A click on the heading, outside the columns, or in the mark or pass column returns here and
    // keeps the address chosen before.
    if (row < 1 || !PtInColumn(point, &id) || id <= kColBreak || id == kColPass) return;
    const long mode = m.displayMode();
    std::uint32_t address = 0;
    if (id == kColText && mode == kSourceMode) {
        const std::int32_t line = m.topLine() + row - 1;
        m.selectedAddressValid = line >= 1 && line <= 0xFFFF &&
                                 m.lineToAddr().GetAddr(static_cast<std::uint16_t>(line), &address) == 1;
    } else if (mode == kMixMode) {
        // Mixed rows are counted in buffer positions, since the listing holds both source lines
        // and instructions: the top line's position plus row - 1 is the clicked row.
        std::int32_t p0 = 0;
        m.mix().LineToBuffPos(static_cast<std::uint32_t>(m.topLine()), &p0);
        std::uint32_t line = 0;
        if (!m.mix().BuffPosToLine(p0 + row - 1, &line)) return;
        if (line != 0) {
            m.selectedAddressValid = rtosLibrary().bound() &&
                                     rtosCore().LOAD_LineToAddr(m.file().GetFilename().c_str(), line, &address) == 1;
        } else {
            m.selectedAddressValid = m.mix().BuffPosToAddr(p0 + row - 1, &address) != 0;
        }
    } else if (mode == kDisasmMode) {
        std::int32_t p0 = 0;
        if (!m.disasm().AddrToBuffPos(m.topAddress(), &p0)) p0 = 0;
        m.selectedAddressValid = m.disasm().BuffPosToAddr(p0 + row - 1, &address) != 0;
    } else {
        return;
    }
    // A row without an address has cleared the flag by now, so clicking it cancels an earlier
    // choice.
    if (m.selectedAddressValid) m.selectedAddress = address;
    viewport()->update();
}

void CKnTskSrcView::mousePressEvent(QMouseEvent* event) {
    if (Version() == 0) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        ChooseComeAddress(event->position().toPoint());
        Broadcast(CKnTskPauseView::kHintComeAddress);
    } else if (event->button() == Qt::RightButton) {
        int id = -1;
        if (PtInColumn(event->position().toPoint(), &id) && id == kColBreak) {
            event->accept();
            return;
        }
    }
    CSrcView::mousePressEvent(event);
}

// The mark column sets no breaks here.
void CKnTskSrcView::mouseDoubleClickEvent(QMouseEvent* event) {
    int id = -1;
    if (Version() == 0 || (PtInColumn(event->position().toPoint(), &id) && id == kColBreak)) {
        event->accept();
        return;
    }
    CSrcView::mouseDoubleClickEvent(event);
}

// Accepting without scrolling also stops Qt from passing the wheel on to a parent widget.
void CKnTskSrcView::wheelEvent(QWheelEvent* event) { event->accept(); }

QMenu* CKnTskSrcView::PaneContextMenu(QPoint clientPoint) {
    QMenu* menu = ContextMenu(clientPoint);
    if (!menu) return nullptr;
    // What would change the program or its listing leaves the menu.
    for (QAction* action : menu->actions()) {
        // `actions()` returns a copy of the list, so removing entries inside the loop does not
        // disturb it.
        const auto id = action->data().toUInt();
        if (id == cmd::kLineAssemble || id == cmd::kSetPcHere || swallowedBySourcePane(id) ||
            (action->menu() && action->text() == QStringLiteral("Edit")))
            menu->removeAction(action);
    }
    // Removals can leave separators at the end, so they are stripped until a real entry is last or
    // the menu is empty.
    while (!menu->actions().isEmpty() && menu->actions().constLast()->isSeparator())
        menu->removeAction(menu->actions().constLast());
    return menu;
}

void CKnTskSrcView::contextMenuEvent(QContextMenuEvent* event) {
    int id = -1;
    if (Version() == 0 || !PtInColumn(event->pos(), &id)) {
        event->accept();
        return;
    }
    if (id <= kColBreak || id == kColPass) {
        CSrcView::contextMenuEvent(event);
        return;
    }
    event->accept();
    if (QMenu* menu = PaneContextMenu(event->pos())) menu->popup(event->globalPos());
}
