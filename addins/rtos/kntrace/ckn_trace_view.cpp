/*
 * Drives the kernel trace view: frame hints, scroll bars, keys, mouse and commands become calls on
 * the model, and the bars and picture are then brought into line with it. The first
 * OnInitialUpdate saves the trace settings and programs the trace events, stop hints make the
 * model read the trace again, and the destructor ends the tracing. A scroll changes the model
 * first, then calls SetScrollBars, then Repaint. Trace results, settings and colours come from the
 * shared kernelTraceResults(), while font, columns and tip belong to the view.
 */
#include "addins/rtos/kntrace/ckn_trace_view.h"

#include "addins/rtos/kernel/tip_popup.h"
#include "addins/rtos/kntrace/ckn_trace_wnd.h"
#include "addins/rtos/kntrace/kernel_trace_host.h"
#include "addins/rtos/library/rtos_library.h"
#include "addins/rtos/views/view_fonts.h"
#include "addins/rtos/views/view_input.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/views/font_description.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

using namespace qel::rtos;

namespace {

bool targetRuns() {
    std::int32_t state = 0;
    VQB_Check_run(&state, 0);
    return state == qel::host::kTargetRunning;
}

constexpr int kHorizontalPage = 6553;

}  // namespace

CKNTraceView::CKNTraceView(QWidget* parent) : CCoreView(parent), model_(kernelTraceResults(), Sender()) {
    setObjectName(QStringLiteral("CKNTraceView"));
    installKernelTrace();
    // Must exist before ApplyFont below, which sets the tip's font as well.
    tip_ = std::make_unique<TipPopup>(viewport());
    // Without tracking, Qt sends moves only while a button is held, and neither the tips nor the
    // border cursor would follow a free pointer.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt emits actionTriggered when sliderPosition has moved but value has not, so the handlers
    // read sliderPosition and can still correct it.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, &CKNTraceView::OnHorizontalAction);
    connect(horizontalScrollBar(), &QScrollBar::sliderReleased, this,
            [this] { OnHorizontalAction(QAbstractSlider::SliderNoAction); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &CKNTraceView::OnVerticalAction);
    ApplyFont(qel::host::defaultViewFont());
}

CKNTraceView::~CKNTraceView() {
    SaveOnClose();
    // The dialog was given this view at Create, so it goes while the view still stands; the
    // QPointer reads null if it was deleted earlier.
    if (search_) delete search_.data();
    // A view that never opened programmed nothing and read no colours.
    if (opened_) {
        KernelTraceResults& results = kernelTraceResults();
        TraceSettings& settings = results.analysis().settings();
        // The settings saved at opening go back when the events are reported intact; on any other
        // result the present settings stay.
        if (settings.KernelTraceEventsIntact() == 1) settings.RestoreTraceSettings();
        results.analysis().ClearKernelTrace(Sender());
        results.SaveColors();
    }
    tip_.reset();
}

CKNTraceWnd* CKNTraceView::Frame() const { return enclosingFrame<CKNTraceWnd>(this); }

QWidget* CKNTraceView::TipWidget() const { return tip_->widget(); }

// Rows are as high as the font plus its leading: 14 and 2 give 16. Nothing is laid out here, so a
// caller that changes the font of an open view follows with LayOut.
void CKNTraceView::ApplyFont(const qel::FontDescription& description) {
    fontDescription_ = description;
    font_ = qel::host::fontFromDescription(description);
    const QFontMetrics metrics(font_);
    model_.SetMetrics(metrics.averageCharWidth(), metrics.height() + metrics.leading());
    tip_->setFont(font_);
}

// The size decides how many rows fit, so the scroll bars are set again after each layout. It does
// not repaint.
void CKNTraceView::LayOut() {
    model_.LayOut(viewport()->width(), viewport()->height());
    SetScrollBars();
}

// Also has menu and tool bar states refreshed. Drags in progress call viewport()->update()
// directly and so leave that signal out.
void CKNTraceView::Repaint() {
    viewport()->update();
    emit CommandStatesChanged();
}

void CKNTraceView::OnInitialUpdate() {
    // The target's trace events are programmed once the view is whole: the
    // events that raises reach a view that can take them.
    if (!opened_) {
        // Set before the programming, so that a further OnInitialUpdate cannot save the programmed
        // settings over the ones found at opening.
        opened_ = true;
        KernelTraceResults& results = kernelTraceResults();
        TraceSettings& settings = results.analysis().settings();
        settings.SaveTraceSettings();
        // A result other than 1 counts as failure, and the settings saved just above are put back.
        if (settings.ProgramKernelTraceEvents() != 1) settings.RestoreTraceSettings();
        results.LoadColors();
        results.analysis().ResetKernelTrace(Sender());
    }
    CKNTraceWnd* frame = Frame();
    // The common font goes first, so that a font stored for this window can replace it below.
    if (const auto common = commonViewFont()) ApplyFont(*common);
    if (frame) {
        place_.Choose(*frame);
        // Lets the view see the frame's close event and save its settings then.
        frame->installEventFilter(this);
    }
    if (place_.IsSet()) {
        char view[1024] = {};
        AfxGetProfileString(place_.Section().toLocal8Bit().constData(),
                            (place_.Key() + QStringLiteral("View")).toLocal8Bit().constData(), "", view, sizeof view,
                            nullptr);
        model_.Columns().readProfile(view);
        if (const auto own = readOwnViewFont(place_.Section(), place_.Key(), fontDescription_)) ApplyFont(*own);
    }
    // Waits for the final font and columns, since both feed the layout.
    LayOut();
    if (frame) {
        frame->ShowMarkBar();
        frame->ConnectToolBar();
        if (!frame->HasSavedSize()) frame->resize(QSize(760, 360));
    }
    CCoreView::OnInitialUpdate();
}

void CKNTraceView::OnUpdate(CVqbDocView*, long hint, void*) {
    KernelTraceResults& results = kernelTraceResults();
    switch (hint) {
        case 1001:
        case 1031:
        case 1032:
            // Close is greyed from here until one of the stop hints below finds the target no
            // longer running.
            if (CKNTraceWnd* frame = Frame()) frame->EnableClose(false);
            emit CommandStatesChanged();
            return;
        case 1002:
        case 1005:
        case 1006:
        case 1015:
            // If the target runs again by the time the hint arrives, Close is left as it is, but
            // the trace is read all the same.
            if (!targetRuns()) {
                if (CKNTraceWnd* frame = Frame()) frame->EnableClose(true);
            }
            ReadAfterStop();
            return;
        case 1010: {
            // Programs the events anew without saving first: the saved settings must remain those
            // found at opening.
            TraceSettings& settings = results.analysis().settings();
            if (settings.ProgramKernelTraceEvents() != 1) settings.RestoreTraceSettings();
            results.analysis().ResetKernelTrace(Sender());
            SetScrollBars();
            Repaint();
            return;
        }
        case 1014:
            results.analysis().ResetKernelTrace(Sender());
            SetScrollBars();
            Repaint();
            return;
        case 1200:
            if (const auto common = commonViewFont()) ApplyFont(*common);
            LayOut();
            Repaint();
            return;
        case 1305:
            // The bars need setting only if following the indicator moved the display; the repaint
            // is due either way.
            if (model_.FollowIndicator()) SetScrollBars();
            Repaint();
            return;
        default: return;
    }
}

void CKNTraceView::ReadAfterStop() {
    // The tip's lines were made from records of the trace that is about to be replaced.
    tip_->hide();
    model_.ReadAfterStop();
    model_.LayOut(viewport()->width(), viewport()->height());
    SetScrollBars();
    Repaint();
}

void CKNTraceView::SetScrollBars() {
    // Both action handlers return at once while this is set, so moving the bars to match the chart
    // is not taken for scrolling by the user.
    settingBars_ = true;
    const TimeChart::ScrollBar h = model_.Chart().horizontalBar();
    showScrollBar(*this, Qt::Horizontal, {h.range, h.position}, kHorizontalPage);
    const TimeChart::ScrollBar v = model_.Analysed() ? model_.Chart().verticalBar(model_.ContextCount())
                                                     : TimeChart::ScrollBar{};
    showScrollBar(*this, Qt::Vertical, {v.range, v.position}, model_.Chart().rowsThatFit());
    settingBars_ = false;
}

void CKNTraceView::OnHorizontalAction(int action) {
    if (settingBars_) return;
    // No action is the thumb let go; tracking the thumb does nothing.
    const auto scroll =
        action == QAbstractSlider::SliderNoAction ? TimeChart::Scroll::Thumb : chartScrollOf(action);
    // Actions that chartScrollOf maps to no scroll end here, before the slider is touched.
    if (!scroll) return;
    const int thumb = horizontalScrollBar()->sliderPosition();
    const bool moved = model_.ScrollHorizontal(*scroll, thumb);
    // The bar shows where the display is, whatever the slider was set to.
    horizontalScrollBar()->setSliderPosition(model_.Chart().horizontalBar().position);
    if (!moved) return;
    SetScrollBars();
    Repaint();
}

// Turns the bar's action into a signed number of rows for ScrollRows. With a viewport 330 high and
// rows of 16 a page is 20 rows; a thumb dragged to 12 while row 5 is the first shown gives 7. The
// jumps to either end ask for the full row count, which is at least as far as the display can
// move.
void CKNTraceView::OnVerticalAction(int action) {
    if (settingBars_) return;
    // Signed, because the count is negated for upward jumps.
    const long long count = static_cast<long long>(model_.ContextCount());
    // Keeps the page divisions below from dividing by zero.
    const int rowHeight = std::max(model_.RowHeight(), 1);
    long long delta = 0;
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub: delta = -1; break;
        case QAbstractSlider::SliderSingleStepAdd: delta = 1; break;
        case QAbstractSlider::SliderPageStepSub: delta = -(viewport()->height() / rowHeight); break;
        case QAbstractSlider::SliderPageStepAdd: delta = viewport()->height() / rowHeight; break;
        case QAbstractSlider::SliderToMinimum: delta = -count; break;
        case QAbstractSlider::SliderToMaximum: delta = count; break;
        case QAbstractSlider::SliderMove:
            delta = verticalScrollBar()->sliderPosition() - static_cast<long long>(model_.Chart().firstShownRow());
            break;
        default: break;
    }
    const bool moved = delta != 0 && model_.ScrollRows(delta);
    // Done even when nothing moved, so that the thumb goes back to the row really shown.
    verticalScrollBar()->setSliderPosition(model_.Chart().verticalBar(model_.ContextCount()).position);
    if (!moved) return;
    SetScrollBars();
    Repaint();
}

TraceCommandState CKNTraceView::State(std::uint32_t id) { return model_.State(id, targetRuns()); }

void CKNTraceView::OnCommand(std::uint32_t id) {
    using namespace kt_command;
    // Checked again at the moment of use: the target may have started since the menu or tool bar
    // last showed the item as enabled.
    if (!State(id).enabled) return;
    switch (id) {
        case kFont:
            if (const auto choice = vqbApp().Prompt().chooseFont(fontDescription_)) {
                ApplyFont(choice->font);
                LayOut();
                Repaint();
            }
            return;
        case kValue: OpenValueDialog(); return;
        case kColor: OpenColorDialog(); return;
        case kSearch: OpenSearchDialog(); return;
        case kInitOrder:
            // The result is not looked at: the change is announced to the other users of the
            // analysis and repainted in either case.
            model_.Command(id);
            kernelTraceResults().analysis().notifyChanged(Sender());
            Repaint();
            return;
        default: break;
    }
    // True asks for new bars and a repaint; otherwise just the item states are refreshed.
    if (model_.Command(id)) {
        SetScrollBars();
        Repaint();
    } else {
        emit CommandStatesChanged();
    }
}

void CKNTraceView::OpenValueDialog() {
    CTraceValueDlg dialog(this);
    // The dialog edits its own copy, so cancelling leaves the model as it was.
    dialog.m_Values = model_.Values();
    if (dialog.exec() != QDialog::Accepted) return;
    model_.TakeValues(dialog.m_Values);
    Repaint();
}

void CKNTraceView::OpenColorDialog() {
    KernelTraceColors& colors = kernelTraceResults().colors();
    CTraceColorDlg dialog(this);
    // The dialog keeps the colours in another order. The same index mapping is used to fill it and
    // to read it back, so each colour returns to its own entry.
    for (std::size_t i = 0; i < colors.size(); ++i) dialog.m_Colors[colorDialogIndex(i)] = colors[i];
    if (dialog.exec() != QDialog::Accepted) return;
    for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = dialog.m_Colors[colorDialogIndex(i)];
    Repaint();
    kernelTraceResults().analysis().notifyChanged(Sender());
}

// The dialog is not modal and there is one per view: a second request raises the open one. search_
// is set only after Create succeeds, so a failed dialog is deleted and never remembered.
void CKNTraceView::OpenSearchDialog() {
    if (search_) {
        search_->raise();
        search_->activateWindow();
        return;
    }
    auto* dialog = new CSysCallSearchDlg;
    if (!dialog->Create(this)) {
        delete dialog;
        return;
    }
    search_ = dialog;
}

int CKNTraceView::Search(int direction, const SystemCallCriteria& criteria) {
    return kernelTraceResults().SearchSystemCall(direction != 0, criteria);
}

// Forgets the dialog without deleting it; the next search command builds a new one.
void CKNTraceView::SearchDialogClosed() { search_ = nullptr; }

void CKNTraceView::resizeEvent(QResizeEvent* event) {
    CCoreView::resizeEvent(event);
    LayOut();
}

void CKNTraceView::keyPressEvent(QKeyEvent* event) {
    // Same page as the vertical bar uses: whole rows in the full viewport height, the header's row
    // included.
    const long long page = viewport()->height() / std::max(model_.RowHeight(), 1);
    const long long count = static_cast<long long>(model_.ContextCount());
    bool moved = false;
    switch (event->key()) {
        case Qt::Key_PageUp: moved = model_.ScrollRows(-page); break;
        case Qt::Key_PageDown: moved = model_.ScrollRows(page); break;
        case Qt::Key_Home: moved = model_.ScrollRows(-count); break;
        case Qt::Key_End: moved = model_.ScrollRows(count); break;
        case Qt::Key_Up: moved = model_.ScrollRows(-1); break;
        case Qt::Key_Down: moved = model_.ScrollRows(1); break;
        case Qt::Key_Left: moved = model_.ScrollHorizontal(TimeChart::Scroll::LineBack, 0); break;
        case Qt::Key_Right: moved = model_.ScrollHorizontal(TimeChart::Scroll::LineForward, 0); break;
        default:
            // The keys above are this view's alone: the scroll area would
            // scroll its bars by them a second time.
            CCoreView::keyPressEvent(event);
            return;
    }
    if (moved) {
        SetScrollBars();
        Repaint();
    }
}

// The top row is the header, where a press can only start a column drag. Below it a mark is tried
// before a row, so a mark lying over a row wins. At most one of the three drags starts, and the
// move and release handlers test them in this same order.
void CKNTraceView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (p.y() < model_.RowHeight()) {
            if (model_.Columns().beginDrag(p.x())) {
                draggingColumn_ = true;
                // Sets the drag line at once, so that it shows before the pointer moves.
                model_.Columns().dragTo(p.x());
                viewport()->setCursor(Qt::SplitHCursor);
                viewport()->update();
            }
        } else if (model_.GrabMark(p.x(), p.y())) {
            viewport()->setCursor(Qt::SplitHCursor);
            viewport()->update();
        } else if (model_.PressRow(p.x(), p.y())) {
            viewport()->setCursor(Qt::SizeVerCursor);
        }
    }
    CCoreView::mousePressEvent(event);
}

void CKNTraceView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (draggingColumn_) {
        model_.Columns().dragTo(p.x());
        viewport()->update();
    } else if (model_.DraggingMark()) {
        if (model_.DragMarks(p.x())) viewport()->update();
    } else if (model_.MovingRow()) {
        // Following a row may scroll the display, hence the bars are set along with the redraw.
        if (model_.FollowRowMove(p.x(), p.y())) {
            SetScrollBars();
            viewport()->update();
        }
    } else {
        // Reached with no drag in progress, so a drag keeps the cursor its press gave it.
        const bool sizing = (p.y() < model_.RowHeight() && model_.Columns().borderAt(p.x())) ||
                            model_.OverMark(p.x(), p.y());
        viewport()->setCursor(sizing ? Qt::SplitHCursor : Qt::ArrowCursor);
    }
    ShowTraceTip(p.x(), p.y());
    CCoreView::mouseMoveEvent(event);
}

void CKNTraceView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (draggingColumn_) {
        draggingColumn_ = false;
        model_.Columns().endDrag(model_.CharWidth());
        // New column widths shift the chart's edge, so the layout is done again before the
        // repaint.
        LayOut();
        Repaint();
    } else if (model_.DraggingMark()) {
        model_.ReleaseMarks();
        Repaint();
    } else if (model_.MovingRow()) {
        model_.ReleaseRow(p.x(), p.y());
        SetScrollBars();
        Repaint();
    }
    viewport()->setCursor(Qt::ArrowCursor);
    CCoreView::mouseReleaseEvent(event);
}

// Looks the point up in the areas gathered by the last paint. The record comes back untyped and
// its kind alone picks the cast, so the drawing code must register each record under its matching
// kind; the last branch takes everything else for a system call.
void CKNTraceView::ShowTraceTip(int x, int y) {
    const auto hit = tips_.hitTest(x, y);
    if (!hit) {
        tip_->hide();
        return;
    }
    const KernelTraceResults& results = kernelTraceResults();
    const TraceTexts texts = results.texts();
    TextLines lines;
    if (hit->kind == kContextSegmentItem) {
        ContextSegmentLines(lines, *static_cast<const ContextSegment*>(hit->record), texts);
    } else if (hit->kind == kTaskStateItem) {
        TaskStateLines(lines, *static_cast<const TaskStateRecord*>(hit->record), texts);
    } else {
        SystemCallLines(lines, *static_cast<const SystemCallRecord*>(hit->record), texts);
    }
    tip_->show(x, y, lines, TipColor(results.colors(), hit->kind));
}

bool CKNTraceView::eventFilter(QObject* watched, QEvent* event) {
    // A frame whose Close is greyed stays open, unless the program ends.
    auto* frame = qobject_cast<CKNTraceWnd*>(watched);
    // Saves and nothing more: the event goes on to the base filter. A close that is not going to
    // happen saves nothing, so later changes to font and columns are not missed.
    if (event->type() == QEvent::Close && frame && (frame->CloseEnabled() || vqbApp().GetQuitFlag())) SaveOnClose();
    return CCoreView::eventFilter(watched, event);
}

// Reached from the frame's close event and from the destructor, which covers a view destroyed
// without one; SaveOnce stands between the two calls.
void CKNTraceView::SaveOnClose() {
    place_.SaveOnce(Frame(), [this](const QString& section, const QString& key) {
        writeOwnViewFont(section, key, fontDescription_);
        writeViewText(section, key, model_.Columns().profileText());
    });
}
