// The task-pause window's source pane: the host's source view showing where
// the selected task stands (its paused program counter in the task-pause
// colours) or where it starts, and the click that chooses the address a
// Come runs the task to. Commands that would change the program or its
// breaks are kept from the host's view.
#pragma once

#include "addins/rtos/taskpause/task_pause_kernel.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "host/srcwin/src_view.h"

#include <cstdint>

class CKnTskPauseView;
class CKnTskPauseWnd;

class CKnTskSrcView : public CSrcView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CKnTskSrcView(QWidget* parent = nullptr);

    void SetSrcColor(qel::srcwin::ColorPair& colors, long line) override;
    void SetMixColor(qel::srcwin::ColorPair& colors, unsigned long line, unsigned long address) override;
    void SetDisAsmColor(qel::srcwin::ColorPair& colors, unsigned long address) override;
    void SetVScrollBar() override;
    void SetDispMode(long mode) override;
    void OnInitialUpdate() override;
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    void OnDraw(QPainter* painter) override;
    void OnCommand(std::uint32_t id) override;

    // The state of a command the frame routes here.
    CVqbCoreWnd::CommandState PaneCommandState(std::uint32_t id);
    void SetFont(const qel::FontDescription& font);

    // The address of the row the user last clicked, while it is valid.
    bool ComeAddress(std::uint32_t& address);
    bool PausedPcShown() const { return pcShown_; }
    std::uint32_t PausedPc() const { return pausedPc_; }
    int SelectedTask() const { return taskSelected_ ? selectedTask_ : -1; }

    // Color...: the "KN TaskPause Color" dialog; OK stores the colours and
    // raises 1205.
    void OnOptionColor();
    // The context menu of the label, code and text columns; null elsewhere.
    QMenu* PaneContextMenu(QPoint clientPoint);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    CKnTskPauseWnd* Frame() const;
    CKnTskPauseView* ListPane() const;
    std::uint32_t Version() const;
    void Broadcast(long hint);
    void ClearComeAddress();
    void OnSelection();
    void ChooseComeAddress(QPoint point);

    qel::rtos::TaskPauseKernel* kernel_ = nullptr;
    std::uint32_t pausedPc_ = 0;
    bool pcShown_ = false;
    int taskSelected_ = 0;
    int selectedTask_ = -1;
};
