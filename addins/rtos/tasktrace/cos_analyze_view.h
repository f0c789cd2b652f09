// The task analysis window's view: draws the Run Time display's header,
// rows, share bars and their scale on its font's character grid, keeps the
// frame's mark bar, and forwards scrolling, clicks and column drags to the
// model.
#pragma once

#include "addins/rtos/tasktrace/task_analysis_model.h"
#include "addins/rtos/tasktrace/task_window_commands.h"
#include "addins/rtos/views/view_settings_place.h"
#include "host/frame/views/core_view.h"
#include "platform/portable_types.h"

#include <QFont>

class COSAnalyzeWnd;

class COSAnalyzeView : public CCoreView, public qel::rtos::TaskCommandTarget {
    Q_OBJECT
public:
    Q_INVOKABLE explicit COSAnalyzeView(QWidget* parent = nullptr);
    ~COSAnalyzeView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    void OnDraw(QPainter* painter) override;
    void OnCommand(std::uint32_t id) override;
    qel::rtos::TaskCommandState CommandState(std::uint32_t id) override;
    qel::rtos::TaskAnalysisModel& Model() { return model_; }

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
    COSAnalyzeWnd* Frame() const;

    qel::rtos::TaskAnalysisModel model_;
    qel::FontDescription fontDescription_{};
    QFont font_;
    qel::rtos::ViewSettingsPlace place_;
    bool settingBar_ = false;
};
