// The task-pause window's frame: the selected-task bar across its top, the
// task list and the source pane side by side under a splitter, the window's
// `TaskPauseKernel` and font, and the routing of the "&Option" menu's and
// tool bar's commands to the pane that serves them.
#pragma once

#include "addins/rtos/taskpause/task_pause_kernel.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "host/srcwin/src_wnd.h"

#include <QPointer>

#include <memory>

class CKnTskPauseView;
class CKnTskSrcView;
class CSizerBar;
class QLineEdit;
class QMenu;

class CKnTskPauseWnd : public CSrcWnd {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CKnTskPauseWnd(QWidget* parent = nullptr);
    ~CKnTskPauseWnd() override;

    // The menu whose "&Option" popup the window merges into the main menu.
    static QMenu* OptionMenu();

    // Attaches the document to the kernel, puts the list pane into the
    // splitter's first column and makes the source pane in its second (40 %
    // and 60 % of the frame's width); false when a pane cannot be made.
    bool OnCreateClient(CKnTskPauseView* list);

    qel::rtos::TaskPauseKernel& Kernel() { return *kernel_; }
    CKnTskPauseView* ListPane() const;
    CKnTskSrcView* SourcePane() const;
    void RegisterSourcePane(CKnTskSrcView* pane);
    CSizerBar* Splitter() const { return splitter_; }

    // The selected-task bar.
    void ShowSelectedTaskBar();
    void HideSelectedTaskBar();
    void SetSelectedTaskText(const QString& text);
    QWidget* SelectedTaskBar() const { return bar_; }
    QString SelectedTaskText() const;

    // Commands of the menu and tool bar, by the pane that serves them.
    void OnCommand(std::uint32_t id);
    CommandState State(std::uint32_t id);
    // The tool bar's buttons take their states again.
    void RefreshCommandStates();

    // Font...: a fixed-pitch font for both panes.
    void OnFont();
    const qel::FontDescription& WindowFont() const { return font_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void readFont();
    void writeFont();
    void connectButtons();

    std::unique_ptr<qel::rtos::TaskPauseKernel> kernel_;
    QPointer<CKnTskPauseView> list_;
    QPointer<CKnTskSrcView> source_;
    CSizerBar* splitter_ = nullptr;
    QWidget* bar_ = nullptr;
    QLineEdit* selected_ = nullptr;
    qel::FontDescription font_{};
    bool buttonsConnected_ = false;
    bool fontWritten_ = false;
};
