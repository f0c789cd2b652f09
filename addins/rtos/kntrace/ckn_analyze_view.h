// The kernel analysis window's view: draws the model's three modes on its
// font's character grid (headers, rows, the share bars and their scale),
// and forwards scrolling, clicks and column drags to the model.
#pragma once

#include "addins/rtos/kntrace/analysis_view_model.h"
#include "addins/rtos/views/view_settings_place.h"
#include "host/frame/views/core_view.h"
#include "platform/portable_types.h"

#include <QFont>

class CKNAnalyzeView : public CCoreView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CKNAnalyzeView(QWidget* parent = nullptr);
    ~CKNAnalyzeView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    void OnDraw(QPainter* painter) override;
    void OnCommand(std::uint32_t id);
    qel::rtos::KernelAnalysisViewModel& Model() { return model_; }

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
    void ApplyFont(const qel::FontDescription& description);
    void Refresh();
    void SaveOnClose();
    void FollowMarkBar();

    qel::rtos::KernelAnalysisViewModel model_;
    qel::FontDescription fontDescription_{};
    QFont font_;
    qel::rtos::ViewSettingsPlace place_;
    bool settingBar_ = false;
};
