/*
 * Shows the task list of the pause window and runs Go, Pause and Come on the selected task.
 * OnInitialUpdate connects state_ and list_ to the document and to the kernel object reached
 * through the frame; afterwards document hints enter through OnUpdate, scrolling through OnVScroll
 * and commands through OnCommand. layout_ holds the column and scroll geometry, list_ the rows and
 * their texts, and state_ which tasks are paused and where. selected_ is shared by drawing, mouse
 * and commands: it is the row number plus one, and a value below 1 means no selection.
 */
#include "addins/rtos/taskpause/kn_tsk_pause_view.h"

#include "addins/rtos/library/rtos_library.h"
#include "addins/rtos/library/target_values.h"
#include "addins/rtos/taskpause/kn_tsk_pause_wnd.h"
#include "addins/rtos/taskpause/kn_tsk_src_view.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/controls/draw_3d.h"
#include "host/frame/dialogs/stop_dlg_core.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/views/font_description.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

using namespace qel::rtos;

namespace {

constexpr std::int32_t kErrNotUsable = 20400;
constexpr std::int32_t kErrOperationFailed = 20401;
constexpr std::uint32_t kAreaBuffer = 1024;

// A failed query gives 0, whatever the call may have left in state.
std::int32_t runState() {
    std::int32_t state = 0;
    return VQB_Check_run(&state, 0) ? state : 0;
}

// The "Task Pause..." stop dialog of a Come, over the window's frame.
class ComeStopDialog final : public ComeStopCheck {
public:
    // The dialog is a child of the parent, so Qt may delete it together with the window before
    // this object goes; the QPointer then turns null and the destructor does not delete it twice.
    explicit ComeStopDialog(QWidget* parent) : dialog_(new CStopDlgCore(parent, "Task Pause...")) {
        dialog_->Create();
    }
    ~ComeStopDialog() override {
        if (dialog_) {
            dialog_->DestroyWindow();
            delete dialog_.data();
        }
    }
    // Answers 1 once the dialog no longer exists, instead of calling through a dead pointer.
    int Check_Stop() override { return dialog_ ? dialog_->Check_Stop() : 1; }

private:
    QPointer<CStopDlgCore> dialog_;
};

}  // namespace

CKnTskPauseView::CKnTskPauseView(QWidget* parent) : CCoreView(parent) {
    setObjectName(QStringLiteral("CKnTskPauseView"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // over a column border.
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // SetScrollBar changes the bar from code with settingBar_ set; without the test its own
    // changes would come back here as scroll requests.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!settingBar_) OnVScroll(kPauseThumbPosition, value);
    });
}

// Does nothing if the settings were saved earlier or if no frame is found above the view any more.
CKnTskPauseView::~CKnTskPauseView() { SaveSettings(); }

// Climbs the parents instead of casting the direct one, so the view may sit inside other widgets.
// The answer is null outside such a frame, and callers must test it.
CKnTskPauseWnd* CKnTskPauseView::Frame() const {
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* frame = qobject_cast<CKnTskPauseWnd*>(up)) return frame;
    }
    return nullptr;
}

TaskPauseKernel* CKnTskPauseView::Kernel() const {
    CKnTskPauseWnd* frame = Frame();
    return frame ? &frame->Kernel() : nullptr;
}

// 0 stands both for a missing frame and for a kernel object that reports no version; drawing and
// mouse presses stop on it.
std::uint32_t CKnTskPauseView::Version() const {
    const TaskPauseKernel* kernel = Kernel();
    return kernel ? kernel->GetKernelVersion() : 0;
}

bool CKnTskPauseView::Ready() const {
    const TaskPauseKernel* kernel = Kernel();
    return kernel && kernel->IsReady();
}

// Sets the font and the cell metrics but not the column widths, so the caller has to recalculate
// the layout afterwards, as Relayout does.
void CKnTskPauseView::ApplyFont(const qel::FontDescription& font) {
    fontDescription_ = font;
    font_ = qel::host::fontFromDescription(font);
    const QFontMetrics metrics(font_);
    layout_.SetMetrics(metrics.averageCharWidth(), metrics.height() + metrics.leading());
}

// The order matters: widths follow from the font metrics, the client size comes next, and the
// scroll bar is worked out from both.
void CKnTskPauseView::Relayout() {
    layout_.CalcPixelWidths();
    layout_.OnSize(viewport()->width(), viewport()->height());
    SetScrollBar();
    viewport()->update();
}

void CKnTskPauseView::SetFont(const qel::FontDescription& font) {
    ApplyFont(font);
    Relayout();
}

// Reads the column area from the initial key only when the application is both initial and
// resuming, otherwise from the other key. It also fills section_, which SaveSettings takes as the
// sign that loading has happened.
void CKnTskPauseView::LoadSettings() {
    CKnTskPauseWnd* frame = Frame();
    if (!frame) return;
    if (vqbApp().IsInitial() && vqbApp().IsResume()) frame->Get_SectionKeyName_for_Initial(section_, key_);
    else frame->Get_SectionKeyName_for_NotInitial(section_, key_);
    char text[kAreaBuffer] = {};
    AfxGetProfileString(section_.toLocal8Bit().constData(), (key_ + "ViewAreaSize").toLocal8Bit().constData(), "",
                        text, kAreaBuffer, nullptr);
    layout_.ApplyAreaText(text);
}

void CKnTskPauseView::SaveSettings() {
    CKnTskPauseWnd* frame = Frame();
    // An empty section_ means LoadSettings has not filled it, so a window that failed to open does
    // not overwrite stored widths with defaults. saved_ is set only past this test, so a call
    // without a frame does not use up the one save.
    if (saved_ || !frame || section_.isEmpty()) return;
    saved_ = true;
    const std::string area = layout_.AreaText();
    QString section;
    QString key;
    frame->Get_SectionKeyName_for_NotInitial(section, key);
    AfxWriteProfileString(section.toLocal8Bit().constData(), (key + "ViewAreaSize").toLocal8Bit().constData(),
                          area.c_str(), nullptr);
    // On quitting, the same text also goes under the initial key, which is where LoadSettings
    // looks when the application resumes.
    if (!vqbApp().IsInitial() && vqbApp().GetQuitFlag() == 1) {
        frame->Get_SectionKeyName_for_Initial(section, key);
        AfxWriteProfileString(section.toLocal8Bit().constData(), (key + "ViewAreaSize").toLocal8Bit().constData(),
                              area.c_str(), nullptr);
    }
}

void CKnTskPauseView::OnInitialUpdate() {
    CKnTskPauseWnd* frame = Frame();
    if (!frame || !frame->OnCreateClient(this)) {
        // The close is queued so that it runs from the event loop, after this call has returned,
        // and not while the window is still being opened. state_ and list_ remain without Init in
        // this case.
        if (frame) QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // The font comes first because CalcPixelWidths depends on its character width.
    ApplyFont(frame->WindowFont());
    LoadSettings();
    layout_.CalcPixelWidths();
    CVqbDoc* document = vqbApp().GetDocument();
    // A factory rather than a dialog: each call builds a new one, over the frame found at that
    // moment.
    state_.Init(document, &frame->Kernel(), [this]() -> std::unique_ptr<ComeStopCheck> {
        return std::make_unique<ComeStopDialog>(Frame());
    });
    list_.Init(document, &frame->Kernel(), &state_);
    // The window may open after a program was loaded, so the hints it missed are replayed by hand:
    // first 1026 for the RAM monitor area, then 1010 for the task tables.
    OnUpdate(nullptr, 1026, nullptr);
    if (programHasDebugInformation()) {
        OnUpdate(nullptr, 1010, nullptr);
        if (Version() != 0 && runState() == qel::host::kTargetStopped) state_.Sync();
    }
    if (!frame->HasSavedSize()) frame->resize(QSize(800, 360));
    CCoreView::OnInitialUpdate();
    if (CKnTskSrcView* source = frame->SourcePane()) source->OnInitialUpdate();
    frame->RefreshCommandStates();
}

// Handled hints leave the switch by break and share the repaint and command refresh at the end; an
// unknown hint returns without either.
void CKnTskPauseView::OnUpdate(CVqbDocView*, long hint, void*) {
    TaskPauseKernel* kernel = Kernel();
    CKnTskPauseWnd* frame = Frame();
    if (!kernel || !frame) return;
    switch (hint) {
        case 1010:
            // A load selects the first task and drops the pause states of the previous program.
            // CheckSupport has to precede the version test, and the tables are read before the
            // list is reloaded.
            selected_ = 1;
            state_.ClearAll();
            kernel->CheckSupport();
            if (kernel->GetKernelVersion() == 0) {
                ERR_DispErrMsg(kErrNotUsable);
                frame->HideSelectedTaskBar();
            } else {
                list_.setTopRow(0);
                kernel->ReadTaskTables();
                list_.Reload();
            }
            break;
        case 1002:
        case 1004:
        case 1005:
        case 1006:
            if (programHasDebugInformation() && kernel->GetKernelVersion() != 0) state_.Sync();
            break;
        case 1003: state_.ClearAll(); break;
        case 1026:
            if (rtosLibrary().bound()) {
                std::uint32_t start = 0;
                std::uint32_t size = 0;
                rtosCore().IN1_Get_rram_area(&start);
                rtosCore().IN1_Get_rram_size(&size);
                kernel->SetRamMonitorArea(start, size);
            }
            break;
        case 1200:
            if (rtosLibrary().bound()) {
                // Starts from the present description, so anything the core does not fill in keeps
                // its current value.
                qel::FontDescription common = fontDescription_;
                std::int32_t points = 0;
                rtosCore().ENV_Read_Font(&common, &points);
                ApplyFont(common);
            }
            Relayout();
            break;
        case kHintComeAddress: {
            CKnTskSrcView* source = frame->SourcePane();
            std::uint32_t address = 0;
            // The address is kept with its validity and cleared to 0 when there is none. State
            // uses comeValid_ to enable commands, and RunOperation passes come_ on.
            comeValid_ = source && source->ComeAddress(address);
            come_ = comeValid_ ? address : 0;
            break;
        }
        case kHintDisplayMode: break;
        default: return;
    }
    Repaint();
    frame->RefreshCommandStates();
}

void CKnTskPauseView::Repaint() {
    SetScrollBar();
    viewport()->update();
}

// Names this view as the sender, and both callers update their own viewport themselves after the
// call.
void CKnTskPauseView::Broadcast(long hint) {
    if (CVqbDoc* document = vqbApp().GetDocument()) document->UpdateAllViews(this, hint, this);
}

void CKnTskPauseView::OnDraw(QPainter* painter) {
    if (Version() == 0) return;
    painter->setFont(font_);
    const QColor text = palette().color(QPalette::WindowText);
    const QColor background = palette().color(QPalette::Base);
    painter->setPen(text);
    painter->setBackground(background);
    CDraw3D draw;
    const int rh = layout_.rowHeight();
    const int cx = layout_.charWidth();
    for (int c = 0; c < kPauseColumns; ++c) {
        const TaskPauseColumn& column = layout_.Column(c);
        if (!column.visible) continue;
        draw.Draw3DButton(painter, QRect(column.left, 0, column.right - column.left, rh),
                          QString::fromLatin1(kPauseHeaders[static_cast<std::size_t>(c)]), 0, 0, this);
    }
    const TaskPauseColumn& id = layout_.Column(kPauseColumnId);
    const TaskPauseColumn& name = layout_.Column(kPauseColumnName);
    const TaskPauseColumn& pause = layout_.Column(kPauseColumnPause);
    if (Ready() && list_.rowCount() > 0) {
        // Screen row 0 is the header, so the list starts at 1; the extra row covers one cut off at
        // the bottom edge. With topRow 3, screen row 1 shows list row 3 at y = rh. Rows past the
        // last are still drawn, with empty texts.
        for (int screen = 1; screen <= layout_.VisibleRows() + 1; ++screen) {
            const int y = screen * rh;
            const int row = list_.topRow() + screen - 1;
            const bool exists = row <= list_.lastRow();
            const QString idText = exists ? QString::fromStdString(list_.IdText(row)) : QString();
            const QString nameText = exists ? QString::fromLatin1(list_.NameText(row).c_str()) : QString();
            const QString pauseText = exists ? QString::fromStdString(list_.PauseText(row)) : QString();
            draw.Draw3DButton(painter, QRect(id.left, y, id.right - id.left, rh), idText, 0, 0, this);
            draw.Draw3DButton(painter, QRect(name.left, y, name.right - name.left, rh), nameText, 0, 0, this);
            const QRect cell(pause.left, y, std::max(0, pause.right - pause.left), rh);
            painter->fillRect(cell, background);
            painter->setPen(text);
            painter->drawText(QRect(pause.left + cx, y, std::max(0, cell.width() - cx), rh),
                              Qt::AlignLeft | Qt::AlignVCenter, pauseText);
            // Inverts the pixels left of the pause column, so the fill colour has no effect. This
            // must follow the drawing of the cells, which would otherwise paint over it.
            if (exists && row + 1 == selected_) {
                painter->save();
                painter->setCompositionMode(QPainter::RasterOp_NotDestination);
                painter->fillRect(QRect(0, y, pause.left, rh), Qt::black);
                painter->restore();
            }
        }
    }
    if (Ready()) {
        if (CKnTskPauseWnd* frame = Frame()) {
            frame->ShowSelectedTaskBar();
            // Paints also keep the frame's caption bar current; 0 and other values below 1 are
            // folded to -1 before the caption is asked for.
            if (selected_ < 1) selected_ = -1;
            frame->SetSelectedTaskText(QString::fromLatin1(list_.Caption(selected_).c_str()));
        }
    }
    if (dragColumn_ >= 0) {
        painter->save();
        painter->setCompositionMode(QPainter::RasterOp_NotDestination);
        // The drag line is two pixels wide around dragX: for 100 it covers 99 and 100. It is drawn
        // last so that it crosses all rows.
        painter->fillRect(QRect(layout_.Column(dragColumn_).dragX - 1, 0, 2, layout_.clientHeight()), Qt::black);
        painter->restore();
    }
}

void CKnTskPauseView::SetScrollBar() {
    const PauseScrollBar bar = layout_.ScrollBar(Ready(), list_.rowCount(), list_.topRow(), list_.firstRow());
    settingBar_ = true;
    // The range is set before the value, because Qt clamps a value to the current range.
    verticalScrollBar()->setRange(0, bar.max);
    verticalScrollBar()->setPageStep(std::max(1, layout_.VisibleRows()));
    verticalScrollBar()->setValue(bar.position);
    setVerticalScrollBarPolicy(bar.max > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    settingBar_ = false;
}

// Scroll bar and keys both come through here, so one limit applies to them. A positive delta moves
// towards the start: from topRow 5, an applied delta of 2 gives 3. A delta limited to 0 skips the
// repaint.
void CKnTskPauseView::OnVScroll(int code, int position) {
    if (!Ready()) return;
    const int delta = layout_.RequestedDelta(code, list_.rowCount(), list_.topRow(), list_.firstRow(), position);
    const int applied = layout_.LimitDelta(delta, list_.topRow(), list_.firstRow(), list_.lastRow());
    if (applied == 0) return;
    list_.setTopRow(list_.topRow() - applied);
    Repaint();
}

void CKnTskPauseView::resizeEvent(QResizeEvent* event) {
    CCoreView::resizeEvent(event);
    layout_.OnSize(viewport()->width(), viewport()->height());
    // When the view grows at the end of the list, earlier rows are pulled in to fill the gap. With
    // firstRow 0, topRow 8, lastRow 14 and 10 visible rows, 7 are shown and 3 are missing, so
    // topRow becomes 5.
    const int missing = layout_.VisibleRows() - (list_.lastRow() - list_.topRow() + 1);
    if (missing > 0) {
        const int applied = std::min(missing, list_.topRow() - list_.firstRow());
        if (applied > 0) list_.setTopRow(list_.topRow() - applied);
    }
    SetScrollBar();
}

void CKnTskPauseView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_PageUp: OnVScroll(kPagePauseUp, 0); return;
        case Qt::Key_PageDown: OnVScroll(kPagePauseDown, 0); return;
        case Qt::Key_End: OnVScroll(kPauseBottom, 0); return;
        case Qt::Key_Home: OnVScroll(kPauseTop, 0); return;
        case Qt::Key_Up: OnVScroll(kPauseLineUp, 0); return;
        case Qt::Key_Down: OnVScroll(kPauseLineDown, 0); return;
        default: CCoreView::keyPressEvent(event);
    }
}

// The wheel does not scroll the list, and accepting the event keeps it from passing on to a parent
// widget.
void CKnTskPauseView::wheelEvent(QWheelEvent* event) { event->accept(); }

void CKnTskPauseView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (dragColumn_ >= 0) {
        layout_.DragTo(dragColumn_, p.x());
        viewport()->update();
        return;
    }
    viewport()->setCursor(layout_.BorderAt(p.x(), p.y()) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
    CCoreView::mouseMoveEvent(event);
}

void CKnTskPauseView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || Version() == 0) {
        CCoreView::mousePressEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    // Borders are tested before rows, so a press on one starts a drag and leaves the selection
    // alone. The grab keeps moves and the release coming when the pointer leaves the view.
    if (const int border = layout_.BorderAt(p.x(), p.y()); border >= 0) {
        dragColumn_ = border;
        layout_.DragTo(border, p.x());
        viewport()->grabMouse();
        viewport()->update();
        return;
    }
    if (!Ready() || list_.rowCount() == 0) return;
    const int row = layout_.RowAt(p.x(), p.y(), list_.topRow(), list_.lastRow());
    if (row < 0) return;
    // A second click on the selected row clears it: clicking row 2 sets 3, clicking it again sets
    // -1.
    selected_ = selected_ == row + 1 ? -1 : row + 1;
    Broadcast(kHintSelection);
    viewport()->update();
    if (CKnTskPauseWnd* frame = Frame()) frame->RefreshCommandStates();
}

void CKnTskPauseView::mouseReleaseEvent(QMouseEvent* event) {
    if (dragColumn_ < 0) {
        CCoreView::mouseReleaseEvent(event);
        return;
    }
    viewport()->releaseMouse();
    // dragColumn_ is reset only after this call, which needs it for both arguments.
    layout_.EndDrag(dragColumn_, layout_.Column(dragColumn_).dragX);
    dragColumn_ = -1;
    Repaint();
}

// Answers 0 and leaves id untouched without a selection; GetPausePC treats pc the same way for a
// task that is not paused.
int CKnTskPauseView::GetSelectedTask(int& id) const {
    if (selected_ < 1) return 0;
    id = selected_;
    return 1;
}

int CKnTskPauseView::GetPausePC(int id, std::uint32_t& pc) const {
    if (!state_.IsPaused(id)) return 0;
    pc = state_.GetPC(id);
    return 1;
}

int CKnTskPauseView::GetTaskEntry(int id, std::uint32_t& address) const {
    const TaskPauseKernel* kernel = Kernel();
    address = 0;
    return kernel ? kernel->GetTaskEntry(id, address) : 0;
}

CVqbCoreWnd::CommandState CKnTskPauseView::State(std::uint32_t id) const {
    PauseCommandInputs inputs;
    inputs.running = runState() == qel::host::kTargetRunning;
    inputs.selected = selected_;
    // The range test comes first, so state_ is never asked about a task number below 1.
    inputs.paused = selected_ >= 1 && state_.IsPaused(selected_) == 1;
    inputs.comeValid = comeValid_;
    return {listCommandEnabled(id, inputs), false};
}

bool CKnTskPauseView::RunOperation(std::uint32_t id) {
    TaskPauseKernel* kernel = Kernel();
    if (!kernel || selected_ < 1) return false;
    // A copy, so the break task and the operation concern the same task even if selected_ changes
    // meanwhile.
    const int task = selected_;
    // The task has to be written before any of the operations; if that fails, none is started.
    if (!kernel->WriteBreakTask(task)) {
        // The core's reason, rather than a command that silently did nothing.
        ERR_DispErrMsg();
        return false;
    }
    switch (id) {
        case tp_command::kGo:
            // A failed operation is reported here but still counts as run, so OnCommand refreshes
            // the windows after it too.
            if (!state_.Go(task)) ERR_DispErrMsg(kErrOperationFailed, "Go");
            break;
        case tp_command::kPause:
            if (!state_.Pause(task)) ERR_DispErrMsg(kErrOperationFailed, "Pause");
            break;
        case tp_command::kCome:
            if (!state_.Come(task, come_)) {
                ERR_DispErrMsg(kErrOperationFailed, "Come");
                // After a failed Come the task's state is refreshed before the views repaint.
                state_.Refresh(task);
            }
            break;
        default: return false;
    }
    return true;
}

void CKnTskPauseView::OnCommand(std::uint32_t id) {
    // Checks the state again at the moment of the command, since the target or the selection may
    // have changed after the menu was last refreshed.
    if (!State(id).enabled) return;
    if (!RunOperation(id)) return;
    Broadcast(kHintSelection);
    Repaint();
    if (CKnTskPauseWnd* frame = Frame()) frame->RefreshCommandStates();
}
