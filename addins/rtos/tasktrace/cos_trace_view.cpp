/*
 * User input, target hints and commands all end in the model, and Refresh then brings the scroll
 * bars, the toolbar and the dialog bar in line with it and asks for a repaint. OnDraw paints from
 * the model and, as it goes, fills the tip areas that ShowTip later searches. The first
 * OnInitialUpdate saves the trace conditions and sets its own; the destructor puts the saved ones
 * back. The colour table is shared with the analysis window, so a change is passed on to the other
 * views.
 */
#include "addins/rtos/tasktrace/cos_trace_view.h"

#include "addins/rtos/kernel/tip_popup.h"
#include "addins/rtos/library/rtos_library.h"
#include "addins/rtos/library/target_values.h"
#include "addins/rtos/tasktrace/cos_trace_wnd.h"
#include "addins/rtos/tasktrace/rtos_information.h"
#include "addins/rtos/tasktrace/task_trace_colors.h"
#include "addins/rtos/tasktrace/task_trace_dialogs.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "addins/rtos/views/view_fonts.h"
#include "addins/rtos/views/view_input.h"
#include "host/frame/views/font_description.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

using namespace qel::rtos;

namespace {

constexpr std::int32_t kNotSetError = 20600;

// Asks for the run state at each call and keeps no copy, so commands and hints act on the target
// as it is at that moment.
bool targetRuns() {
    std::int32_t state = 0;
    VQB_Check_run(&state, 0);
    return state == qel::host::kTargetRunning;
}

}  // namespace

COSTraceView::COSTraceView(QWidget* parent) : CCoreView(parent), model_(taskTrace()) {
    setObjectName(QStringLiteral("COSTraceView"));
    // Must exist before ApplyFont below, which hands the font to the tip as well.
    tip_ = std::make_unique<TipPopup>(viewport());
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        if (settingBars_) return;
        const auto scroll = chartScrollOf(action);
        if (!scroll) return;  // thumb tracking moves nothing
        model_.ScrollTime(this, *scroll, 0);
        // Qt sends actionTriggered before it turns the slider position into the value, so writing
        // the model's position here replaces the step Qt had chosen.
        horizontalScrollBar()->setSliderPosition(model_.Chart().horizontalBar().position);
        Refresh();
    });
    // Dragging the thumb moves the chart only when it is let go, with one jump to the final
    // position.
    connect(horizontalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
        model_.ScrollTime(this, TimeChart::Scroll::Thumb, horizontalScrollBar()->sliderPosition());
        Refresh();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Stops the bar changes made by Refresh from being taken for scrolling by the user.
        if (settingBars_) return;
        if (model_.ScrollRowsBy(4, value)) Refresh();
    });
    ApplyFont(openingViewFont());
}

COSTraceView::~COSTraceView() {
    SaveOnClose();
    // A view that never opened set no conditions and read no colours.
    if (opened_) {
        TaskTrace& trace = model_.Trace();
        // Undoes the save made in OnInitialUpdate. If setting the conditions failed there, they
        // were already restored on the spot.
        if (trace.AreTaskTraceConditionsSet() == 1) trace.conditions().RestoreTaskTraceSettings();
        trace.reader().ClearTaskTrace(this);
        SaveTaskTraceColors();
    }
    tip_.reset();
}

COSTraceWnd* COSTraceView::Frame() const { return enclosingFrame<COSTraceWnd>(this); }

QWidget* COSTraceView::TipWidget() const { return tip_->widget(); }

void COSTraceView::ApplyFont(const qel::FontDescription& description) {
    fontDescription_ = description;
    font_ = qel::host::fontFromDescription(description);
    tip_->setFont(font_);
    const QFontMetrics metrics(font_);
    model_.SetMetrics(metrics.averageCharWidth(), metrics.height() + metrics.leading());
    model_.OnSize(viewport()->width(), viewport()->height());
}

void COSTraceView::OnInitialUpdate() {
    // The target is set up once per view; a later initial update only reloads the view settings.
    // The flag is raised before the dialog opens, because exec runs an event loop in which other
    // calls can arrive.
    if (!opened_) {
        opened_ = true;
        // Without the RTOS information the window is of no use: ask at once,
        // now that the view is whole and can hear what the dialog changes.
        if (!IsRtosInfoSet()) {
            CRtosInfoDlg dialog(this);
            dialog.exec();
        }
        TaskTrace& trace = model_.Trace();
        LoadRtosInfo();
        // The user's settings have to be saved before SetTaskTraceConditions replaces them. Any
        // result but 1 puts them back at once.
        trace.conditions().SaveTaskTraceSettings();
        if (trace.SetTaskTraceConditions() != 1) trace.conditions().RestoreTaskTraceSettings();
        LoadTaskTraceColors();
        model_.Reset(this);
    }
    // The dialog may have been left without setting anything; the error is then reported and the
    // window still opens.
    if (!IsRtosInfoSet()) model_.Trace().errors.number(kNotSetError);
    if (COSTraceWnd* frame = Frame()) {
        place_.Choose(*frame);
        frame->installEventFilter(this);
        connectTaskToolBar(frame, this);
        frame->ShowDialogBar(true);
    }
    // Loading comes after Reset, so the stored layout is applied to a model that has already been
    // set up.
    if (place_.IsSet()) {
        model_.LoadView(place_.ReadView());
        if (const auto own = readOwnViewFont(place_.Section(), place_.Key(), fontDescription_)) ApplyFont(*own);
    }
    Refresh();
    CCoreView::OnInitialUpdate();
}

void COSTraceView::OnUpdate(CVqbDocView*, long hint, void*) {
    switch (hint) {
        case 1001:
        case 1031:
        case 1032:
            // For these hints the frame cannot be closed from its menu until a hint of the next
            // group arrives with the target no longer running.
            if (COSTraceWnd* frame = Frame()) frame->EnableClose(false);
            Refresh();
            return;
        case 1002:
        case 1005:
        case 1006:
        case 1015:
            // The target may already be running again when the hint is handled, and Close then
            // stays disabled. The trace is read in either case.
            if (COSTraceWnd* frame = Frame(); frame && !targetRuns()) frame->EnableClose(true);
            model_.ReadAfterStop(this);
            break;
        case 1010:
            // The same three steps as in OnRtos, in the same order: load the information, set the
            // conditions, then reset the model.
            LoadRtosInfo();
            model_.Trace().SetTaskTraceConditions();
            model_.Reset(this);
            break;
        case 1014: model_.Reset(this); break;
        case 1200:
            if (const auto common = commonViewFont()) ApplyFont(*common);
            break;
        case kTaskTraceHint: model_.FollowIndicator(this); break;
        // Returning here spares unknown hints the Refresh below.
        default: return;
    }
    Refresh();
}

TaskCommandState COSTraceView::CommandState(std::uint32_t id) {
    // The run state is passed in, so the model does not have to ask the target itself.
    const auto state = model_.CommandState(id, targetRuns());
    return {state.enabled, state.checked};
}

void COSTraceView::OnCommand(std::uint32_t id) {
    using namespace os_trace_command;
    switch (id) {
        case kFont:
            if (const auto choice = vqbApp().Prompt().chooseFont(fontDescription_)) ApplyFont(choice->font);
            break;
        case kValue: OnValue(); break;
        case kColor: OnColor(); break;
        case kRtos: OnRtos(); break;
        default:
            // Commands without a dialog in this view belong to the model; false means it did
            // nothing with the id, and no refresh follows.
            if (!model_.Command(this, id, targetRuns())) return;
            break;
    }
    Refresh();
}

void COSTraceView::OnValue() {
    CTaskTraceValueDlg dialog(this);
    // The dialog edits its own values, so cancelling leaves the model as it was.
    dialog.m_Values = model_.DialogValues();
    if (dialog.exec() == QDialog::Accepted) model_.TakeDialogValues(dialog.m_Values);
}

void COSTraceView::OnColor() {
    CTaskTraceColorDlg dialog(this);
    dialog.m_Colors = taskTraceColors();
    if (dialog.exec() != QDialog::Accepted) return;
    taskTraceColors() = dialog.m_Colors;
    // Views showing the same trace must repaint with the new colours. This view is also repainted
    // by the Refresh at the end of OnCommand.
    model_.Trace().data().UpdateAllViews(this);
}

void COSTraceView::OnRtos() {
    CRtosInfoDlg dialog(this);
    if (dialog.exec() == QDialog::Accepted) {
        LoadRtosInfo();
        model_.Trace().SetTaskTraceConditions();
        model_.Reset(this);
    } else if (!IsRtosInfoSet()) {
        model_.Trace().errors.number(kNotSetError);
    }
}

void COSTraceView::Refresh() {
    settingBars_ = true;
    const TimeChart::ScrollBar h = model_.Chart().horizontalBar();
    // The range goes first because Qt clamps a value to the current range: with an old range of
    // 50, a position of 80 set first would end up as 50.
    horizontalScrollBar()->setRange(0, h.range);
    horizontalScrollBar()->setValue(h.position);
    // Without a trace the row count is taken as 0, so the bar does not offer rows that are not
    // drawn.
    const TimeChart::ScrollBar v = model_.Chart().verticalBar(model_.Ready() ? model_.RowCount() : 0);
    showScrollBar(*this, Qt::Vertical, {v.range, v.position}, model_.Chart().rowsThatFit());
    settingBars_ = false;
    if (COSTraceWnd* frame = Frame()) {
        refreshTaskToolBar(frame, this);
        const bool ready = model_.Ready();
        // The fields are filled only from a ready model; otherwise the bar is hidden with its old
        // texts.
        if (ready) frame->SetDialogBarTexts(model_.DialogBarTexts());
        frame->ShowDialogBar(ready);
    }
    viewport()->update();
}

void COSTraceView::resizeEvent(QResizeEvent* event) {
    CCoreView::resizeEvent(event);
    model_.OnSize(viewport()->width(), viewport()->height());
    Refresh();
}

void COSTraceView::keyPressEvent(QKeyEvent* event) {
    // A handled key that moves nothing, such as at the end of the range, causes no repaint and is
    // not passed on.
    bool moved = false;
    if (const auto code = rowScrollCode(event->key())) {
        moved = model_.ScrollRowsBy(*code, 0);
    } else if (event->key() == Qt::Key_Left) {
        moved = model_.ScrollTime(this, TimeChart::Scroll::LineBack, 0);
    } else if (event->key() == Qt::Key_Right) {
        moved = model_.ScrollTime(this, TimeChart::Scroll::LineForward, 0);
    } else {
        CCoreView::keyPressEvent(event);
        return;
    }
    if (moved) Refresh();
}

void COSTraceView::ShowTip(QPoint at) {
    // The areas are those of the last paint, in viewport coordinates, so a tip matches what is on
    // screen.
    const auto area = tips_.hitTest(at.x(), at.y());
    if (!area || area->kind != kTaskSwitchElement || !area->record) {
        tip_->hide();
        return;
    }
    // The cast rests on the kind tested above: OnDraw registers kTaskSwitchElement only with a
    // TaskSwitchRecord.
    const auto* record = static_cast<const TaskSwitchRecord*>(area->record);
    tip_->show(at.x(), at.y(), model_.TipLines(*record), taskTraceColors()[kColorTip]);
}

void COSTraceView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // A column drag goes before a mark drag, and tips are shown only when neither is under way.
    if (model_.ColumnDragging()) {
        model_.MoveColumnDrag(p.x());
        viewport()->update();
    } else if (model_.DraggedMark()) {
        // Only the chart follows the mark while it moves; the dialog bar gets its new texts from
        // the Refresh after the release.
        if (model_.MoveMark(p.x())) viewport()->update();
    } else {
        ShowTip(p);
    }
    // Worked out after the move, and kept on during a drag even when the pointer has left the edge
    // or mark.
    const bool resize = model_.ColumnDragging() || model_.DraggedMark() || model_.HotColumn(p.x(), p.y()) ||
                        model_.NearMark(p.x(), p.y());
    viewport()->setCursor(resize ? Qt::SplitHCursor : Qt::ArrowCursor);
    CCoreView::mouseMoveEvent(event);
}

void COSTraceView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // The mark is tried only when no column edge was hit, so one press starts at most one
        // drag.
        if (model_.BeginColumnDrag(p.x(), p.y()) || model_.PressMark(p.x(), p.y())) {
            viewport()->setCursor(Qt::SplitHCursor);
            viewport()->update();
        }
    }
    CCoreView::mousePressEvent(event);
}

void COSTraceView::mouseReleaseEvent(QMouseEvent* event) {
    if (model_.ColumnDragging()) {
        model_.EndColumnDrag();
        Refresh();
    }
    if (model_.DraggedMark()) {
        model_.ReleaseMark(this);
        Refresh();
    }
    CCoreView::mouseReleaseEvent(event);
}

bool COSTraceView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && qobject_cast<CVqbCoreWnd*>(watched)) SaveOnClose();
    return CCoreView::eventFilter(watched, event);
}

void COSTraceView::SaveOnClose() {
    // SaveOnce takes the frame, from which the place was chosen, and hands back the section and
    // key to write under.
    place_.SaveOnce(Frame(), [this](const QString& section, const QString& key) {
        writeViewText(section, key, model_.SaveView());
        if (vqbApp().GetVqbDllInstance()) writeOwnViewFont(section, key, fontDescription_);
    });
}

void COSTraceView::OnDraw(QPainter* painter) {
    painter->setFont(font_);
    // The painter adds areas again on each paint; old ones would give tips for bars that have
    // moved or gone.
    tips_.clear();
    const TimeChart& chart = model_.Chart();
    const int lh = model_.LineHeight();
    const TaskColumns& columns = model_.Columns();
    const bool ready = model_.Ready();
    const std::size_t count = ready ? model_.RowCount() : 0;
    TimeChartPainter paint(*painter, chart, count, tips_, this);
    // The header is drawn even without a trace, while all below it needs a ready model and a real
    // line height.
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].visible)
            paint.cell(QRect(columns[c].left, 0, columns[c].right - columns[c].left, lh),
                       QString::fromLatin1(TaskTraceViewModel::ColumnTitle(c)));
    }
    if (ready && lh > 0) {
        const auto& colors = taskTraceColors();
        const QColor run = colorFromRef(colors[kColorRun]);
        for (int r = 0; r <= chart.rowsThatFit(); ++r) {
            const std::size_t index = chart.firstShownRow() + static_cast<std::size_t>(r);
            const auto texts = model_.RowTexts(index);
            const int y = (r + 1) * lh;
            for (const std::size_t c : {kTraceIdColumn, kTraceNameColumn}) {
                if (columns[c].visible)
                    paint.cell(QRect(columns[c].left, y, columns[c].right - columns[c].left, lh),
                               QString::fromStdString(texts[c]));
            }
        }
        // Guides and grid are painted before the bars so that the bars lie on top of them.
        for (std::size_t i = 0; i < count; ++i) paint.rowGuide(i, run);
        TaskTraceData& data = model_.Trace().data();
        paint.grid(data.GetMarkTime(kMarkStart), run, palette().color(QPalette::WindowText));
        std::size_t n = 0;
        for (EventPosition p = data.head(); p != kNoPosition; p = data.next(p)) {
            const TaskSwitchRecord* record = data.recordAt(p);
            if (!record) continue;
            // Ending the walk here relies on the records being in order of start time. With a
            // display end of 1000, a record starting at 1000 is still drawn and one starting at
            // 1001 stops the loop. Records before the display are walked too.
            if (record->start > chart.displayEnd()) break;
            ++n;
            const auto from = static_cast<std::size_t>(data.IndexOfContext(record->from));
            const auto to = static_cast<std::size_t>(data.IndexOfContext(record->to));
            // The connector runs from the row of the task left to the row of the task entered, at
            // the time of the switch. The first record has no earlier bar to be joined to.
            if (n > 1) paint.connector(record->start, from, to, viewport()->height(), run, Qt::SolidLine);
            // The record's address is stored with the tip area, which ShowTip uses to build its
            // text.
            paint.bar(to, record->start, record->end, lh / 4, run, Qt::SolidPattern, kTaskSwitchElement, record);
        }
        // Drawn after the bars so that no bar hides a marker.
        paint.marks(model_.MarkTimes(), {colorFromRef(colors[kColorMarkerS]), colorFromRef(colors[kColorMarkerE]),
                                         colorFromRef(colors[kColorIndicator])});
        if (const auto mark = model_.DraggedMark()) {
            const auto times = model_.MarkTimes();
            // A mark may have no time, and then there is no position for a line.
            if (times[static_cast<std::size_t>(*mark)])
                paint.dragLine(chart.timeToX(*times[static_cast<std::size_t>(*mark)]), lh, paint.rowsBottom());
        }
    }
    // A column drag is shown from the top through the header, unlike the mark's line, which starts
    // below it. It is drawn even when there is no trace.
    if (model_.ColumnDragging()) paint.dragLine(model_.ColumnDragX(), 0, viewport()->height());
}
