#include "addins/rtos/tasktrace/cos_analyze_view.h"

#include "addins/rtos/library/rtos_library.h"
#include "addins/rtos/tasktrace/cos_analyze_wnd.h"
#include "addins/rtos/tasktrace/task_trace_colors.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/controls/draw_3d.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/views/font_description.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

using namespace qel::rtos;

namespace {

QColor toColor(std::uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

void invert(QPainter* painter, const QRect& area) {
    painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter->fillRect(area, Qt::white);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

}  // namespace

COSAnalyzeView::COSAnalyzeView(QWidget* parent) : CCoreView(parent), model_(taskTrace()) {
    setObjectName(QStringLiteral("COSAnalyzeView"));
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (settingBar_) return;
        if (model_.ScrollAction(4, value) != 0) Refresh();
    });
    if (rtosLibrary().bound()) {
        qel::FontDescription common{};
        std::int32_t points = 0;
        rtosCore().ENV_Read_Font(&common, &points);
        ApplyFont(common);
    } else {
        ApplyFont(qel::host::defaultViewFont());
    }
}

COSAnalyzeView::~COSAnalyzeView() { SaveOnClose(); }

COSAnalyzeWnd* COSAnalyzeView::Frame() const {
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* frame = qobject_cast<COSAnalyzeWnd*>(up)) return frame;
    }
    return nullptr;
}

void COSAnalyzeView::ApplyFont(const qel::FontDescription& description) {
    fontDescription_ = description;
    font_ = qel::host::fontFromDescription(description);
    const QFontMetrics metrics(font_);
    model_.SetMetrics(metrics.averageCharWidth(), metrics.height() + metrics.leading());
    model_.OnSize(viewport()->width(), viewport()->height());
}

void COSAnalyzeView::OnInitialUpdate() {
    if (COSAnalyzeWnd* frame = Frame()) {
        if (vqbApp().IsInitial() && vqbApp().IsResume()) frame->Get_SectionKeyName_for_Initial(section_, key_);
        else frame->Get_SectionKeyName_for_NotInitial(section_, key_);
        frame->installEventFilter(this);
        connectTaskToolBar(frame, this);
        frame->ShowMarkBar(true);
    }
    if (!section_.isEmpty()) {
        model_.LoadView(AfxGetProfileString(section_.toLocal8Bit().constData(),
                                            (key_ + QStringLiteral("View")).toLocal8Bit().constData(), ""));
        if (rtosLibrary().bound()) {
            qel::FontDescription own = fontDescription_;
            std::int32_t points = 0;
            rtosCore().ENV_Read_PrivateFont2(section_.toLocal8Bit().constData(),
                                             (key_ + QStringLiteral("Font")).toLocal8Bit().constData(), &own,
                                             &points);
            ApplyFont(own);
        }
    }
    Refresh();
    CCoreView::OnInitialUpdate();
}

void COSAnalyzeView::OnUpdate(CVqbDocView*, long hint, void*) {
    if (hint == 1200 && rtosLibrary().bound()) {
        qel::FontDescription common{};
        std::int32_t points = 0;
        rtosCore().ENV_Read_Font(&common, &points);
        ApplyFont(common);
        Refresh();
    } else if (hint == kTaskTraceHint && model_.Mode() == 0) {
        OnCommand(os_analyze_command::kRunTime);
    }
}

TaskCommandState COSAnalyzeView::CommandState(std::uint32_t id) {
    if (id == os_analyze_command::kRunTime) return {true, model_.Mode() == 0};
    return {id == os_analyze_command::kFont, false};
}

void COSAnalyzeView::OnCommand(std::uint32_t id) {
    if (id == os_analyze_command::kRunTime) {
        model_.RunTime();
    } else if (id == os_analyze_command::kFont) {
        if (const auto choice = vqbApp().Prompt().chooseFont(fontDescription_)) ApplyFont(choice->font);
    } else {
        return;
    }
    Refresh();
}

void COSAnalyzeView::Refresh() {
    settingBar_ = true;
    const auto [range, position] = model_.ScrollBar();
    verticalScrollBar()->setRange(0, range);
    verticalScrollBar()->setPageStep(std::max(model_.RowsThatFit(), 1));
    verticalScrollBar()->setValue(position);
    setVerticalScrollBarPolicy(range > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    settingBar_ = false;
    if (COSAnalyzeWnd* frame = Frame()) {
        refreshTaskToolBar(frame, this);
        const bool ready = model_.Ready();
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
    int code = -1;
    switch (event->key()) {
        case Qt::Key_Up: code = 0; break;
        case Qt::Key_Down: code = 1; break;
        case Qt::Key_PageUp: code = 2; break;
        case Qt::Key_PageDown: code = 3; break;
        case Qt::Key_Home: code = 5; break;
        case Qt::Key_End: code = 6; break;
        default: CCoreView::keyPressEvent(event); return;
    }
    if (model_.ScrollAction(code, 0) != 0) Refresh();
}

void COSAnalyzeView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (model_.Dragging()) {
        model_.MoveDrag(p.x());
        viewport()->update();
    }
    viewport()->setCursor(model_.Dragging() || model_.HotColumn(p.x(), p.y()) ? Qt::SplitHCursor : Qt::ArrowCursor);
    CCoreView::mouseMoveEvent(event);
}

void COSAnalyzeView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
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
    if (event->type() == QEvent::Close && qobject_cast<CVqbCoreWnd*>(watched)) SaveOnClose();
    return CCoreView::eventFilter(watched, event);
}

void COSAnalyzeView::SaveOnClose() {
    COSAnalyzeWnd* frame = Frame();
    if (saved_ || !frame || section_.isEmpty()) return;
    saved_ = true;
    const auto save = [this](const QString& section, const QString& key) {
        AfxWriteProfileString(section.toLocal8Bit().constData(), (key + QStringLiteral("View")).toLocal8Bit().constData(),
                              model_.SaveView().c_str(), nullptr);
        if (rtosLibrary().bound() && vqbApp().GetVqbDllInstance()) {
            rtosCore().ENV_Write_PrivateFont2(section.toLocal8Bit().constData(),
                                              (key + QStringLiteral("Font")).toLocal8Bit().constData(),
                                              fontDescription_, 0);
        }
    };
    QString section, key;
    frame->Get_SectionKeyName_for_NotInitial(section, key);
    save(section, key);
    if (!vqbApp().IsInitial() && vqbApp().GetQuitFlag()) {
        frame->Get_SectionKeyName_for_Initial(section, key);
        save(section, key);
    }
}

void COSAnalyzeView::OnDraw(QPainter* painter) {
    painter->setFont(font_);
    if (model_.Mode() != 0) return;
    const int lh = model_.LineHeight();
    const int cw = model_.CharWidth();
    const TaskColumns& columns = model_.Columns();
    CDraw3D draw;
    for (int c = 0; c < kAnalyzeColumns; ++c) {
        const TaskColumn& spec = columns[static_cast<std::size_t>(c)];
        if (!spec.visible) continue;
        draw.Draw3DButton(painter, QRect(spec.left, 0, spec.right - spec.left, lh),
                          QString::fromLatin1(TaskAnalysisModel::ColumnTitle(c)), 0, 0, this);
    }
    if (model_.Ready() && lh > 0) {
        const QColor run = toColor(taskTraceColors()[kColorRun]);
        for (int r = 0; r <= model_.RowsThatFit(); ++r) {
            const int y = (r + 1) * lh;
            const TaskAnalysisModel::Row row = model_.RowAt(model_.TopRow() + r);
            const TaskColumn& bar = columns[kRatioBarColumn];
            const int right = bar.left + static_cast<int>(row.ratio * (bar.right - bar.left));
            if (right > bar.left) painter->fillRect(QRect(bar.left, y + lh / 2 - lh / 4, right - bar.left, lh / 2), run);
            for (int c = 0; c < kRatioBarColumn; ++c) {
                const TaskColumn& spec = columns[static_cast<std::size_t>(c)];
                if (!spec.visible) continue;
                const QRect cell(spec.left, y, spec.right - spec.left, lh);
                draw.Draw3DButton(painter, cell, QString::fromStdString(row.cells[static_cast<std::size_t>(c)]), 0, 0,
                                  this);
                if ((c == kMaxRunColumn && row.maxInverted) || (c == kMinRunColumn && row.minInverted))
                    invert(painter, cell);
            }
        }
        if (model_.RowCount() > 0) {
            const TaskColumn& bar = columns[kRatioBarColumn];
            const int l = bar.left;
            const int w = bar.right - bar.left;
            painter->setPen(QPen(run, 1, Qt::DotLine));
            const int bottom = (model_.RowCount() - model_.TopRow() + 1) * lh;
            for (const int x : {l + w / 4, l + w / 2, l + 3 * w / 4}) painter->drawLine(x, lh, x, bottom);
            const struct {
                int value;
                int x;
            } kScale[] = {{0, l}, {25, l + w / 4 - cw}, {50, l + w / 2 - cw}, {75, l + 3 * w / 4 - cw},
                          {100, bar.right - 3 * cw}};
            const QFontMetrics metrics(font_);
            for (const auto& s : kScale) painter->drawText(s.x, metrics.ascent(), QString::number(s.value));
        }
    }
    if (model_.Dragging()) invert(painter, QRect(model_.DragX() - 1, 0, 2, viewport()->height()));
}
