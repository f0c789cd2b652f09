// The kernel trace window's view: reprograms the trace while it is open,
// reads and analyses the trace after every stop, draws the contexts as rows
// of a time chart with their runs, task states, service calls, grid and
// marks, shows a tip over what the pointer rests on, and forwards
// commands, scrolling, column and mark drags and row moves to its model.
#pragma once

#include "addins/rtos/kntrace/kernel_trace_view_model.h"
#include "addins/rtos/kntrace/time_chart_painter.h"
#include "addins/rtos/kntrace/trace_dialogs.h"
#include "addins/rtos/views/view_settings_place.h"
#include "host/frame/views/core_view.h"
#include "platform/portable_types.h"

#include <QFont>
#include <QPointer>

#include <memory>
#include <optional>
#include <unordered_map>

class CKNTraceWnd;

namespace qel::rtos {
class TipPopup;
}

class CKNTraceView : public CCoreView, public SystemCallSearchOwner {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CKNTraceView(QWidget* parent = nullptr);
    ~CKNTraceView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    void OnDraw(QPainter* painter) override;

    void OnCommand(std::uint32_t id);
    qel::rtos::TraceCommandState State(std::uint32_t id);
    qel::rtos::KernelTraceViewModel& Model() { return model_; }

    // SystemCallSearchOwner
    int Search(int direction, const qel::rtos::SystemCallCriteria& criteria) override;
    void SearchDialogClosed() override;
    CSysCallSearchDlg* SearchDialog() const { return search_.data(); }

    const QFont& GetTraceFont() const { return font_; }
    // The tip areas of the last paint.
    const qel::rtos::ChartTipAreas& TipAreas() const { return tips_; }
    // Shows the tip of what lies under the point, or hides it.
    void ShowTraceTip(int x, int y);
    // The tip's popup while it shows, else null.
    QWidget* TipWidget() const;

signals:
    void CommandStatesChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CKNTraceWnd* Frame() const;
    void ApplyFont(const qel::FontDescription& description);
    void LayOut();
    void SetScrollBars();
    void Repaint();
    void ReadAfterStop();
    void OnHorizontalAction(int action);
    void OnVerticalAction(int action);
    void FollowFrame();
    void SaveOnClose();
    void OpenValueDialog();
    void OpenColorDialog();
    void OpenSearchDialog();
    const void* Sender() const { return static_cast<const CVqbDocView*>(this); }

    // Drawing, in the order of a paint.
    void DrawNames(qel::rtos::TimeChartPainter& paint);
    void DrawTaskStates(qel::rtos::TimeChartPainter& paint);
    void DrawSegments(qel::rtos::TimeChartPainter& paint);
    void DrawCalls(qel::rtos::TimeChartPainter& paint);
    void DrawHiddenRows(qel::rtos::TimeChartPainter& paint);
    std::optional<std::size_t> RowOf(const qel::rtos::TraceContext& context) const;

    qel::rtos::KernelTraceViewModel model_;
    // The row of each context, by kind and id, for one paint.
    std::unordered_map<std::uint64_t, std::size_t> rows_;
    qel::rtos::ChartTipAreas tips_;
    std::unique_ptr<qel::rtos::TipPopup> tip_;
    QPointer<CSysCallSearchDlg> search_;
    qel::FontDescription fontDescription_{};
    QFont font_;
    qel::rtos::ViewSettingsPlace place_;
    bool settingBars_ = false;
    bool draggingColumn_ = false;
    // The initial update has programmed the target's trace events.
    bool opened_ = false;
};
