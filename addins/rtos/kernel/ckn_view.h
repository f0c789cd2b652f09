// The kernel-state window's view: draws the model's header and rows on the
// character grid of its font, keeps the scroll bars and the frame's status
// bars in step, and forwards keys, scrolling, mouse moves (the task tip),
// column drags and double clicks (the "Context" dialog) to the model.
#pragma once

#include "addins/rtos/kernel/kernel_view_model.h"
#include "addins/rtos/views/view_settings_place.h"
#include "host/frame/views/core_view.h"
#include "platform/portable_types.h"

#include <QFont>
#include <QPointer>

#include <memory>

class CKnWnd;
class QWidget;

namespace qel::rtos {
class TipPopup;
}

class CKnView : public CCoreView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CKnView(QWidget* parent = nullptr);
    ~CKnView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    void OnDraw(QPainter* painter) override;

    void OnCommand(std::uint32_t id);
    qel::rtos::CommandState State(std::uint32_t id) const { return model_->State(id); }
    qel::rtos::KernelViewModel& Model() { return *model_; }
    const QFont& ViewFont() const { return font_; }
    // The tip's popup while it shows, else null.
    QWidget* TipWidget() const;

    // Opens the "Context" dialog, with a task preselected or an empty field.
    void OpenContext(std::optional<std::uint32_t> task);

signals:
    void CommandStatesChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CKnWnd* Frame() const;
    void CreateViewFont();
    void ApplyFont(const qel::FontDescription& description);
    void UpdateStatusTexts();
    void ShowModeStatusBar();
    void SetScrollBars();
    void Relayout();
    void SaveOnClose();
    void DrawHeader(QPainter& painter);
    void DrawRows(QPainter& painter);

    std::unique_ptr<qel::rtos::KernelViewModel> model_;
    std::unique_ptr<qel::rtos::TipPopup> tip_;
    qel::FontDescription fontDescription_{};
    QFont font_;
    qel::rtos::ViewSettingsPlace place_;
    bool settingBars_ = false;
};
