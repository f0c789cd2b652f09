/*
 * Connects the analysis model to Qt: events and commands go to model_, and when something changed,
 * Refresh updates the scroll bar, the mark bar and the picture. OnDraw then reads everything back
 * from the model, so the widget keeps no row data itself. Settings are read in OnInitialUpdate,
 * once the frame is known, and written when the frame closes or the view is destroyed. The results
 * pointer is fetched in the constructor and again at hint 1305.
 */
#include "addins/rtos/kntrace/ckn_analyze_view.h"

#include "addins/rtos/kntrace/ckn_analyze_wnd.h"
#include "addins/rtos/kntrace/kernel_trace_host.h"
#include "addins/rtos/kntrace/trace_dialogs.h"
#include "addins/rtos/kntrace/time_chart_painter.h"
#include "addins/rtos/views/view_fonts.h"
#include "addins/rtos/views/view_input.h"
#include "addins/rtos/views/view_paint.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/controls/draw_3d.h"
#include "host/frame/views/font_description.h"
#include "host/frame/views/vqb_core_wnd.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

using namespace qel::rtos;

namespace {
CVqbCoreWnd* frameOf(const QWidget* view) { return enclosingFrame<CVqbCoreWnd>(view); }
}  // namespace

CKNAnalyzeView::CKNAnalyzeView(QWidget* parent) : CCoreView(parent) {
    setObjectName(QStringLiteral("CKNAnalyzeView"));
    // Comes before the results are fetched, because they are null while there is no kernel trace.
    installKernelTrace();
    model_.SetResults(kernelAnalysisResults());
    // Without tracking, Qt reports mouse moves only while a button is held down.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Refresh sets the bar from the model; this flag keeps that change from coming back as a
        // scroll by the user.
        if (settingBar_) return;
        if (model_.ScrollAction(4, value) != 0) Refresh();
    });
    ApplyFont(openingViewFont());
}

CKNAnalyzeView::~CKNAnalyzeView() { SaveOnClose(); }

// The metrics go in first, since column widths are counted in characters. RecalcColumns lays out
// for the last size the model was given, so the viewport's present size is passed after it.
void CKNAnalyzeView::ApplyFont(const qel::FontDescription& description) {
    fontDescription_ = description;
    font_ = qel::host::fontFromDescription(description);
    const QFontMetrics metrics(font_);
    model_.SetMetrics(metrics.averageCharWidth(), metrics.height() + metrics.leading());
    model_.RecalcColumns();
    model_.OnSize(viewport()->width(), viewport()->height());
}

void CKNAnalyzeView::OnInitialUpdate() {
    if (CVqbCoreWnd* frame = frameOf(this)) {
        place_.Choose(*frame);
        // Lets eventFilter see the frame's Close event.
        frame->installEventFilter(this);
    }
    if (place_.IsSet()) {
        model_.LoadView(place_.ReadView());
        if (const auto own = readOwnViewFont(place_.Section(), place_.Key(), fontDescription_)) ApplyFont(*own);
    }
    // LoadView only stores the mode; selecting it again also brings the indicator's row into view
    // and the top row into range.
    model_.SelectMode(model_.Mode());
    Refresh();
    if (auto* frame = qobject_cast<CKNAnalyzeWnd*>(frameOf(this))) frame->ConnectToolBar();
    CCoreView::OnInitialUpdate();
}

// Hint 1200 takes over the common font if there is one, and otherwise does nothing. At 1305 the
// results pointer is fetched anew, as it may have been replaced or become null.
void CKNAnalyzeView::OnUpdate(CVqbDocView*, long hint, void*) {
    const auto common = hint == 1200 ? commonViewFont() : std::nullopt;
    if (common) {
        ApplyFont(*common);
        Refresh();
    } else if (hint == 1305) {
        model_.SetResults(kernelAnalysisResults());
        model_.SelectMode(model_.Mode());
        Refresh();
    }
}

void CKNAnalyzeView::Refresh() {
    settingBar_ = true;
    showScrollBar(*this, Qt::Vertical, model_.ScrollBar(), model_.VisibleRows());
    settingBar_ = false;
    viewport()->update();
    FollowMarkBar();
    emit CommandStatesChanged();
}

// The mark bar shows while there is an analysed trace to show.
void CKNAnalyzeView::FollowMarkBar() {
    auto* frame = qobject_cast<CKNAnalyzeWnd*>(frameOf(this));
    if (!frame) return;
    if (model_.HasResults()) {
        frame->ShowMarkBar();
        frame->UpdateMarkText();
    } else {
        frame->HideMarkBar();
    }
}

void CKNAnalyzeView::OnCommand(std::uint32_t id) {
    using namespace kna_command;
    switch (id) {
        case kRunTime: model_.SelectMode(0); break;
        case kReadyRun: model_.SelectMode(1); break;
        case kSystemCall: model_.SelectMode(2); break;
        case kPickUp:
            // The command may arrive in a mode that does not offer it; only mode 2 has calls to
            // narrow.
            if (!model_.CommandState(kPickUp).enabled) return;
            // Runs only when the flag is being turned on; returning std::nullopt on Cancel makes
            // the model turn it off again.
            model_.TogglePickUp([this]() -> std::optional<SystemCallCriteria> {
                CSysCallPickUpDlg dialog(this);
                if (dialog.exec() != QDialog::Accepted) return std::nullopt;
                return dialog.m_Criteria;
            });
            break;
        case kFont:
            if (const auto choice = vqbApp().Prompt().chooseFont(fontDescription_)) ApplyFont(choice->font);
            break;
        default: return;
    }
    Refresh();
}

void CKNAnalyzeView::resizeEvent(QResizeEvent* event) {
    CCoreView::resizeEvent(event);
    model_.OnSize(viewport()->width(), viewport()->height());
    Refresh();
}

void CKNAnalyzeView::keyPressEvent(QKeyEvent* event) {
    const auto code = rowScrollCode(event->key());
    if (!code) {
        CCoreView::keyPressEvent(event);
        return;
    }
    // A key carries no thumb position, so 0 is passed.
    if (model_.ScrollAction(*code, 0) != 0) Refresh();
}

void CKNAnalyzeView::mouseMoveEvent(QMouseEvent* event) {
    followColumnDrag(*this, model_, event->position().toPoint());
    CCoreView::mouseMoveEvent(event);
}

void CKNAnalyzeView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton && model_.Press(p.x(), p.y())) Refresh();
    CCoreView::mousePressEvent(event);
}

void CKNAnalyzeView::mouseReleaseEvent(QMouseEvent* event) {
    if (model_.Dragging()) {
        model_.EndDrag();
        Refresh();
    }
    CCoreView::mouseReleaseEvent(event);
}

// Saves while the frame still exists, then hands the event on so that closing goes ahead.
bool CKNAnalyzeView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && qobject_cast<CVqbCoreWnd*>(watched)) SaveOnClose();
    return CCoreView::eventFilter(watched, event);
}

void CKNAnalyzeView::SaveOnClose() {
    place_.SaveOnce(frameOf(this), [this](const QString& section, const QString& key) {
        writeViewText(section, key, model_.SaveView());
        writeOwnViewFont(section, key, fontDescription_);
    });
}

void CKNAnalyzeView::OnDraw(QPainter* painter) {
    painter->setFont(font_);
    const int mode = model_.Mode();
    const int lh = model_.LineHeight();
    CDraw3D draw;
    for (int c = 0; c < model_.ColumnCount(mode); ++c) {
        const ColumnSpec& spec = model_.Column(mode, c);
        draw.Draw3DButton(painter, QRect(spec.left, 0, spec.right - spec.left, lh),
                          QString::fromLatin1(KernelAnalysisViewModel::ColumnTitle(mode, c)), 0, 0, this);
    }
    // The headings above are drawn even without results; the rows need both results and a line
    // height.
    if (!model_.HasResults() || lh == 0) return;
    const QColor run = colorFromRef(kernelAnalysisResults() ? kernelAnalysisResults()->RunColour() : 0);
    const int graph = mode == 0 ? model_.ColumnCount(0) - 1 : -1;
    // Goes one row past the whole ones to fill the cut-off line at the bottom: at 330 pixels and
    // 16 a line, 19 rows fit and a 20th starts at y = 320.
    for (int i = 0; i <= model_.VisibleRows(); ++i) {
        const int y = (i + 1) * lh;
        const auto row = model_.Row(model_.TopRow() + i);
        if (!row) break;
        for (int c = 0; c < model_.ColumnCount(mode); ++c) {
            const ColumnSpec& spec = model_.Column(mode, c);
            const QRect cell(spec.left, y, spec.right - spec.left, lh);
            if (c == graph) {
                if (row->ratio >= 0.0) {
                    // The share scales the column's width: 0.25 between 600 and 1000 ends the bar
                    // at 700. The bar is half a line high and centred in it.
                    const int right = static_cast<int>(row->ratio * (spec.right - spec.left) + spec.left);
                    const QRect bar(spec.left, y + lh / 2 - lh / 4, right - spec.left, lh / 2);
                    painter->fillRect(bar, QBrush(run, row->hatched ? Qt::DiagCrossPattern : Qt::SolidPattern));
                }
                continue;
            }
            draw.Draw3DButton(painter, cell, QString::fromStdString(row->cells[static_cast<std::size_t>(c)]), 0, 0,
                              this);
            // Comes after the cell is drawn, since it inverts what is already there.
            if (row->inverted[static_cast<std::size_t>(c)]) invertArea(*painter, cell);
        }
        if (row->rowInverted) invertArea(*painter, QRect(0, y, viewport()->width(), lh));
    }
    // The last argument is the y just below the last row, with the heading line counted: 5 rows
    // from top 0 at 16 pixels give 96.
    if (graph >= 0 && model_.RowCount() > 0) {
        const ColumnSpec& spec = model_.Column(0, graph);
        drawShareScale(*painter, font_, run, spec.left, spec.right, lh, model_.CharWidth(),
                       (model_.RowCount() - model_.TopRow() + 1) * lh);
    }
    // Drawn last so that the cells do not cover it.
    if (model_.Dragging()) drawDragBorder(*painter, model_.DragX(), viewport()->height());
}
