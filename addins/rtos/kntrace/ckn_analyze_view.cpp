#include "addins/rtos/kntrace/ckn_analyze_view.h"

#include "addins/rtos/kntrace/ckn_analyze_wnd.h"
#include "addins/rtos/kntrace/kernel_trace_host.h"
#include "addins/rtos/kntrace/trace_dialogs.h"
#include "addins/rtos/library/rtos_library.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/controls/draw_3d.h"
#include "host/frame/profile/profile_functions.h"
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
QColor toColor(std::uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}
CVqbCoreWnd* frameOf(const QWidget* view) {
    for (QWidget* up = view->parentWidget(); up; up = up->parentWidget()) {
        if (auto* frame = qobject_cast<CVqbCoreWnd*>(up)) return frame;
    }
    return nullptr;
}
}  // namespace

CKNAnalyzeView::CKNAnalyzeView(QWidget* parent) : CCoreView(parent) {
    setObjectName(QStringLiteral("CKNAnalyzeView"));
    installKernelTrace();
    model_.SetResults(kernelAnalysisResults());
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

CKNAnalyzeView::~CKNAnalyzeView() { SaveOnClose(); }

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
        if (vqbApp().IsInitial() && vqbApp().IsResume()) frame->Get_SectionKeyName_for_Initial(section_, key_);
        else frame->Get_SectionKeyName_for_NotInitial(section_, key_);
        frame->installEventFilter(this);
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
    model_.SelectMode(model_.Mode());
    Refresh();
    if (auto* frame = qobject_cast<CKNAnalyzeWnd*>(frameOf(this))) frame->ConnectToolBar();
    CCoreView::OnInitialUpdate();
}

void CKNAnalyzeView::OnUpdate(CVqbDocView*, long hint, void*) {
    if (hint == 1200 && rtosLibrary().bound()) {
        qel::FontDescription common{};
        std::int32_t points = 0;
        rtosCore().ENV_Read_Font(&common, &points);
        ApplyFont(common);
        Refresh();
    } else if (hint == 1305) {
        model_.SetResults(kernelAnalysisResults());
        model_.SelectMode(model_.Mode());
        Refresh();
    }
}

void CKNAnalyzeView::Refresh() {
    settingBar_ = true;
    const auto [range, position] = model_.ScrollBar();
    verticalScrollBar()->setRange(0, range);
    verticalScrollBar()->setPageStep(std::max(model_.VisibleRows(), 1));
    verticalScrollBar()->setValue(position);
    setVerticalScrollBarPolicy(range > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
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
            if (!model_.CommandState(kPickUp).enabled) return;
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
    int code = -1;
    switch (event->key()) {
        case Qt::Key_PageUp: code = 2; break;
        case Qt::Key_PageDown: code = 3; break;
        case Qt::Key_End: code = 6; break;
        case Qt::Key_Home: code = 5; break;
        case Qt::Key_Up: code = 0; break;
        case Qt::Key_Down: code = 1; break;
        default: CCoreView::keyPressEvent(event); return;
    }
    if (model_.ScrollAction(code, 0) != 0) Refresh();
}

void CKNAnalyzeView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (model_.Dragging()) {
        model_.MoveDrag(p.x());
        viewport()->update();
    }
    viewport()->setCursor(model_.Dragging() || model_.HotColumn(p.x(), p.y()) ? Qt::SplitHCursor : Qt::ArrowCursor);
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

bool CKNAnalyzeView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && qobject_cast<CVqbCoreWnd*>(watched)) SaveOnClose();
    return CCoreView::eventFilter(watched, event);
}

void CKNAnalyzeView::SaveOnClose() {
    CVqbCoreWnd* frame = frameOf(this);
    if (saved_ || !frame || section_.isEmpty()) return;
    saved_ = true;
    const auto save = [this](const QString& section, const QString& key) {
        AfxWriteProfileString(section.toLocal8Bit().constData(), (key + QStringLiteral("View")).toLocal8Bit().constData(),
                              model_.SaveView().c_str(), nullptr);
        if (rtosLibrary().bound()) {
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

void CKNAnalyzeView::OnDraw(QPainter* painter) {
    painter->setFont(font_);
    const int mode = model_.Mode();
    const int lh = model_.LineHeight();
    const int cw = model_.CharWidth();
    const QFontMetrics metrics(font_);
    CDraw3D draw;
    for (int c = 0; c < model_.ColumnCount(mode); ++c) {
        const ColumnSpec& spec = model_.Column(mode, c);
        draw.Draw3DButton(painter, QRect(spec.left, 0, spec.right - spec.left, lh),
                          QString::fromLatin1(KernelAnalysisViewModel::ColumnTitle(mode, c)), 0, 0, this);
    }
    if (!model_.HasResults() || lh == 0) return;
    const QColor run = toColor(kernelAnalysisResults() ? kernelAnalysisResults()->RunColour() : 0);
    const int graph = mode == 0 ? model_.ColumnCount(0) - 1 : -1;
    for (int i = 0; i <= model_.VisibleRows(); ++i) {
        const int y = (i + 1) * lh;
        const auto row = model_.Row(model_.TopRow() + i);
        if (!row) break;
        for (int c = 0; c < model_.ColumnCount(mode); ++c) {
            const ColumnSpec& spec = model_.Column(mode, c);
            const QRect cell(spec.left, y, spec.right - spec.left, lh);
            if (c == graph) {
                if (row->ratio >= 0.0) {
                    const int right = static_cast<int>(row->ratio * (spec.right - spec.left) + spec.left);
                    const QRect bar(spec.left, y + lh / 2 - lh / 4, right - spec.left, lh / 2);
                    painter->fillRect(bar, QBrush(run, row->hatched ? Qt::DiagCrossPattern : Qt::SolidPattern));
                }
                continue;
            }
            draw.Draw3DButton(painter, cell, QString::fromStdString(row->cells[static_cast<std::size_t>(c)]), 0, 0,
                              this);
            if (row->inverted[static_cast<std::size_t>(c)]) {
                painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                painter->fillRect(cell, Qt::white);
                painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
        }
        if (row->rowInverted) {
            painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter->fillRect(QRect(0, y, viewport()->width(), lh), Qt::white);
            painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
    if (graph >= 0 && model_.RowCount() > 0) {
        const ColumnSpec& spec = model_.Column(0, graph);
        const int l = spec.left;
        const int w = spec.right - spec.left;
        QPen pen(run, 1, Qt::DotLine);
        painter->setPen(pen);
        const int bottom = (model_.RowCount() - model_.TopRow() + 1) * lh;
        for (const int x : {l + w / 4, l + w / 2, l + 3 * w / 4}) painter->drawLine(x, lh, x, bottom);
        const struct {
            int value;
            int x;
        } kScale[] = {{0, l}, {25, l + w / 4 - cw}, {50, l + w / 2 - cw}, {75, l + 3 * w / 4 - cw}, {100, spec.right - 3 * cw}};
        for (const auto& s : kScale) painter->drawText(s.x, metrics.ascent(), QString::number(s.value));
    }
    if (model_.Dragging()) {
        painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter->fillRect(QRect(model_.DragX() - 1, 0, 2, viewport()->height()), Qt::white);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}
