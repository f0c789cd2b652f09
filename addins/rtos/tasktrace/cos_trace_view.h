// The task trace window's view: draws the task rows and the time chart of
// the task switches with the chart painter, shows a tip over a run bar,
// keeps the frame's dialog bar, reads the trace after each stop, and
// forwards commands, scrolling, column and mark drags to the model. It
// keeps the user's trace settings while it is open and gives them back.
#pragma once

#include "addins/rtos/kntrace/time_chart_painter.h"
#include "addins/rtos/tasktrace/task_trace_view_model.h"
#include "addins/rtos/tasktrace/task_window_commands.h"
#include "addins/rtos/views/view_settings_place.h"
#include "host/frame/views/core_view.h"
#include "platform/portable_types.h"

#include <QFont>

#include <memory>

class COSTraceWnd;

namespace qel::rtos {
class TipPopup;
}

class COSTraceView : public CCoreView, public qel::rtos::TaskCommandTarget {
    Q_OBJECT
public:
    Q_INVOKABLE explicit COSTraceView(QWidget* parent = nullptr);
    ~COSTraceView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    void OnDraw(QPainter* painter) override;
    void OnCommand(std::uint32_t id) override;
    qel::rtos::TaskCommandState CommandState(std::uint32_t id) override;

    qel::rtos::TaskTraceViewModel& Model() { return model_; }
    const qel::rtos::ChartTipAreas& TipAreas() const { return tips_; }
    QWidget* TipWidget() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyFont(const qel::FontDescription& description);
    void Refresh();
    void SaveOnClose();
    COSTraceWnd* Frame() const;
    void OnValue();
    void OnColor();
    void OnRtos();
    void ShowTip(QPoint at);

    qel::rtos::TaskTraceViewModel model_;
    qel::rtos::ChartTipAreas tips_;
    std::unique_ptr<qel::rtos::TipPopup> tip_;
    qel::FontDescription fontDescription_{};
    QFont font_;
    qel::rtos::ViewSettingsPlace place_;
    bool settingBars_ = false;
    // The initial update has set the target's trace conditions.
    bool opened_ = false;
};
