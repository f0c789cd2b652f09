/*
 * Input events change the model first, and Refresh then copies the model's state out to the scroll
 * bar, the toolbar and the mark bar and asks for a repaint. OnDraw reads the model and keeps
 * nothing of its own. Font metrics and viewport size reach the model through ApplyFont and
 * resizeEvent, and rows and columns are laid out from them. Saved settings are read in
 * OnInitialUpdate; both the frame's close event and the destructor lead to SaveOnClose.
 */
#include "addins/rtos/tasktrace/cos_analyze_view.h"

#include "addins/rtos/kntrace/time_chart_painter.h"
#include "addins/rtos/tasktrace/cos_analyze_wnd.h"
#include "addins/rtos/tasktrace/task_trace_colors.h"
#include "addins/rtos/views/view_fonts.h"
#include "addins/rtos/views/view_input.h"
#include "addins/rtos/views/view_paint.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/controls/draw_3d.h"
#include "host/frame/views/font_description.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

using namespace qel::rtos;

COSAnalyzeView::COSAnalyzeView(QWidget* parent) : CCoreView(parent), model_(taskTrace()) {
    setObjectName(QStringLiteral("COSAnalyzeView"));
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Refresh moves this bar itself; without the guard that change would come back here as if
        // the user had scrolled.
        if (settingBar_) return;
        if (model_.ScrollAction(4, value) != 0) Refresh();
    });
    // The model needs a line height before the first resize or paint, so a font is set here and
    // may be replaced by a saved one in OnInitialUpdate.
    ApplyFont(openingViewFont());
}

// Covers a view that is destroyed without its frame getting a close event.
COSAnalyzeView::~COSAnalyzeView() { SaveOnClose(); }

COSAnalyzeWnd* COSAnalyzeView::Frame() const { return enclosingFrame<COSAnalyzeWnd>(this); }

void COSAnalyzeView::ApplyFont(const qel::FontDescription& description) {
    fontDescription_ = description;
    font_ = qel::host::fontFromDescription(description);
    const QFontMetrics metrics(font_);
    // QFontMetrics::height() leaves out the leading, so it is added: height 14 and leading 2 give
    // rows 16 pixels apart. The size is sent again afterwards because a new line height changes
    // how many rows fit in the same viewport.
    model_.SetMetrics(metrics.averageCharWidth(), metrics.height() + metrics.leading());
    model_.OnSize(viewport()->width(), viewport()->height());
}

void COSAnalyzeView::OnInitialUpdate() {
    if (COSAnalyzeWnd* frame = Frame()) {
        // The place must be chosen before IsSet and the reads below. The event filter is what lets
        // SaveOnClose run while the frame is still there.
        place_.Choose(*frame);
        frame->installEventFilter(this);
        connectTaskToolBar(frame, this);
        frame->ShowMarkBar(true);
    }
    if (place_.IsSet()) {
        model_.LoadView(place_.ReadView());
        // The font from the constructor stays in use when no font of this view's own was stored.
        if (const auto own = readOwnViewFont(place_.Section(), place_.Key(), fontDescription_)) ApplyFont(*own);
    }
    Refresh();
    CCoreView::OnInitialUpdate();
}

void COSAnalyzeView::OnUpdate(CVqbDocView*, long hint, void*) {
    // The common font is looked up for hint 1200 alone; when there is none, the current font
    // stays.
    const auto common = hint == 1200 ? commonViewFont() : std::nullopt;
    if (common) {
        ApplyFont(*common);
        Refresh();
    } else if (hint == kTaskTraceHint && model_.Mode() == 0) {
        // New trace data goes through the Run Time command rather than a bare repaint, so the
        // model runs its analysis again before Refresh shows it.
        OnCommand(os_analyze_command::kRunTime);
    }
}

TaskCommandState COSAnalyzeView::CommandState(std::uint32_t id) {
    // Run Time can be chosen at any moment and is checked while mode 0 is on. Font is enabled but
    // never checked, and other ids come back disabled.
    if (id == os_analyze_command::kRunTime) return {true, model_.Mode() == 0};
    return {id == os_analyze_command::kFont, false};
}

void COSAnalyzeView::OnCommand(std::uint32_t id) {
    if (id == os_analyze_command::kRunTime) {
        model_.RunTime();
    } else if (id == os_analyze_command::kFont) {
        // A cancelled dialog leaves the font alone and still reaches the Refresh below; only
        // unknown ids return before it.
        if (const auto choice = vqbApp().Prompt().chooseFont(fontDescription_)) ApplyFont(choice->font);
    } else {
        return;
    }
    Refresh();
}

void COSAnalyzeView::Refresh() {
    settingBar_ = true;
    showScrollBar(*this, Qt::Vertical, model_.ScrollBar(), model_.RowsThatFit());
    settingBar_ = false;
    if (COSAnalyzeWnd* frame = Frame()) {
        refreshTaskToolBar(frame, this);
        const bool ready = model_.Ready();
        // Without data the mark fields keep their last texts, which is not seen because the bar is
        // hidden below.
        if (ready) {
            const auto texts = model_.MarkTexts();
            frame->SetMarkTexts(QString::fromStdString(texts[0]), QString::fromStdString(texts[1]),
                                QString::fromStdString(texts[2]));
        }
        frame->ShowMarkBar(ready);
    }
    viewport()->update();
}

void COSAnalyzeView::resizeEvent(QResizeEvent* event) {
    CCoreView::resizeEvent(event);
    model_.OnSize(viewport()->width(), viewport()->height());
    Refresh();
}

void COSAnalyzeView::keyPressEvent(QKeyEvent* event) {
    // Keys with a scroll code stop here even when nothing moved; the others go to the base class.
    const auto code = rowScrollCode(event->key());
    if (!code) {
        CCoreView::keyPressEvent(event);
        return;
    }
    if (model_.ScrollAction(*code, 0) != 0) Refresh();
}

void COSAnalyzeView::mouseMoveEvent(QMouseEvent* event) {
    followColumnDrag(*this, model_, event->position().toPoint());
    CCoreView::mouseMoveEvent(event);
}

void COSAnalyzeView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // The button is tested first, so the model never sees a press of another button.
    if (event->button() == Qt::LeftButton && model_.Press(this, p.x(), p.y())) Refresh();
    CCoreView::mousePressEvent(event);
}

void COSAnalyzeView::mouseReleaseEvent(QMouseEvent* event) {
    if (model_.Dragging()) {
        model_.EndDrag();
        Refresh();
    }
    CCoreView::mouseReleaseEvent(event);
}

bool COSAnalyzeView::eventFilter(QObject* watched, QEvent* event) {
    // The result of the base class is returned, so saving does not swallow the close event.
    if (event->type() == QEvent::Close && qobject_cast<CVqbCoreWnd*>(watched)) SaveOnClose();
    return CCoreView::eventFilter(watched, event);
}

void COSAnalyzeView::SaveOnClose() {
    place_.SaveOnce(Frame(), [this](const QString& section, const QString& key) {
        writeViewText(section, key, model_.SaveView());
        // The layout text is written on every save, the font only while the application has its
        // DLL instance.
        if (vqbApp().GetVqbDllInstance()) writeOwnViewFont(section, key, fontDescription_);
    });
}

void COSAnalyzeView::OnDraw(QPainter* painter) {
    painter->setFont(font_);
    if (model_.Mode() != 0) return;
    const int lh = model_.LineHeight();
    const TaskColumns& columns = model_.Columns();
    CDraw3D draw;
    for (int c = 0; c < kAnalyzeColumns; ++c) {
        const TaskColumn& spec = columns[static_cast<std::size_t>(c)];
        if (!spec.visible) continue;
        draw.Draw3DButton(painter, QRect(spec.left, 0, spec.right - spec.left, lh),
                          QString::fromLatin1(TaskAnalysisModel::ColumnTitle(c)), 0, 0, this);
    }
    if (model_.Ready() && lh > 0) {
        const QColor run = colorFromRef(taskTraceColors()[kColorRun]);
        for (int r = 0; r <= model_.RowsThatFit(); ++r) {
            const int y = (r + 1) * lh;
            const TaskAnalysisModel::Row row = model_.RowAt(model_.TopRow() + r);
            const TaskColumn& bar = columns[kRatioBarColumn];
            // The ratio is a fraction of the column width: a column from 200 to 300 and a ratio of
            // 0.25 give a right edge of 225. A ratio too small for one pixel draws no bar.
            const int right = bar.left + static_cast<int>(row.ratio * (bar.right - bar.left));
            // The bar is half a line high and centred: with y 16 and lh 16 it starts at 20 and is
            // 8 high.
            if (right > bar.left) painter->fillRect(QRect(bar.left, y + lh / 2 - lh / 4, right - bar.left, lh / 2), run);
            for (int c = 0; c < kRatioBarColumn; ++c) {
                const TaskColumn& spec = columns[static_cast<std::size_t>(c)];
                if (!spec.visible) continue;
                const QRect cell(spec.left, y, spec.right - spec.left, lh);
                draw.Draw3DButton(painter, cell, QString::fromStdString(row.cells[static_cast<std::size_t>(c)]), 0, 0,
                                  this);
                // The inversion follows the drawing of the cell, since the button would otherwise
                // paint over it.
                if ((c == kMaxRunColumn && row.maxInverted) || (c == kMinRunColumn && row.minInverted))
                    invertArea(*painter, cell);
            }
        }
        // The last argument is the lower edge of the last row: 10 rows with top row 2 and lh 16
        // give 9 * 16 = 144, that is the header and the 8 rows from 2 to 9.
        if (model_.RowCount() > 0) {
            const TaskColumn& bar = columns[kRatioBarColumn];
            drawShareScale(*painter, font_, run, bar.left, bar.right, lh, model_.CharWidth(),
                           (model_.RowCount() - model_.TopRow() + 1) * lh);
        }
    }
    if (model_.Dragging()) drawDragBorder(*painter, model_.DragX(), viewport()->height());
}
