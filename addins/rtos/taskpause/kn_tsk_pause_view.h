// The task-pause window's list pane: one row a task (identifier, the label
// of its start address, the paused program counter), the selection that
// the source pane follows, and the Go, Come and Pause commands.
#pragma once

#include "addins/rtos/taskpause/task_pause_commands.h"
#include "addins/rtos/taskpause/task_pause_layout.h"
#include "addins/rtos/taskpause/task_pause_list.h"
#include "addins/rtos/taskpause/task_pause_state.h"
#include "host/frame/views/core_view.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "platform/portable_types.h"

#include <QFont>
#include <QString>

#include <memory>

class CKnTskPauseWnd;

class CKnTskPauseView : public CCoreView {
    Q_OBJECT
public:
    // Hints the panes send each other through the document.
    static constexpr long kHintSelection = 1306;
    static constexpr long kHintComeAddress = 1307;
    static constexpr long kHintDisplayMode = 1308;

    Q_INVOKABLE explicit CKnTskPauseView(QWidget* parent = nullptr);
    ~CKnTskPauseView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    void OnDraw(QPainter* painter) override;

    int GetSelectedTask(int& id) const;
    int GetPausePC(int id, std::uint32_t& pc) const;
    int GetTaskEntry(int id, std::uint32_t& address) const;
    void SetFont(const qel::FontDescription& font);

    void OnCommand(std::uint32_t id);
    CVqbCoreWnd::CommandState State(std::uint32_t id) const;

    qel::rtos::TaskPauseState& PauseState() { return state_; }
    qel::rtos::TaskPauseList& List() { return list_; }
    const qel::rtos::TaskPauseListLayout& Layout() const { return layout_; }
    bool ComeValid() const { return comeValid_; }
    std::uint32_t ComeAddress() const { return come_; }
    // The settings' section and key.
    const QString& Section() const { return section_; }
    const QString& Key() const { return key_; }

    // Writes "ViewAreaSize"; once, as the window closes.
    void SaveSettings();

    // A vertical scroll request (codes as the scroll bar's).
    void OnVScroll(int code, int position);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    CKnTskPauseWnd* Frame() const;
    qel::rtos::TaskPauseKernel* Kernel() const;
    std::uint32_t Version() const;
    bool Ready() const;
    void ApplyFont(const qel::FontDescription& font);
    void Relayout();
    void SetScrollBar();
    void Broadcast(long hint);
    void Repaint();
    void AfterOperation();
    void LoadSettings();
    bool RunOperation(std::uint32_t id);

    qel::FontDescription fontDescription_{};
    QFont font_;
    qel::rtos::TaskPauseListLayout layout_;
    int dragColumn_ = -1;
    int selected_ = -1;
    bool comeValid_ = false;
    std::uint32_t come_ = 0;
    qel::rtos::TaskPauseState state_;
    qel::rtos::TaskPauseList list_;
    QString section_;
    QString key_;
    bool saved_ = false;
    bool settingBar_ = false;
};
