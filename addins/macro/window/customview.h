// The view of a custom window: it takes the program waiting for its window
// (or, when the host reopens windows at start-up, loads and starts it
// again from the resume entry), turns window events and host events into
// the program's messages, and keeps the program's path for the next start.
#pragma once

#include "addins/macro/window/cw_syscall_view.h"

#include <memory>
#include <string>

class customview : public CCWSysCallView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit customview(QWidget* parent = nullptr);
    ~customview() override;

    void OnInitialUpdate() override;
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    // Writes the resume entry, delivers the destroy message and lets the
    // engine go; once, when the window goes.
    void OnDestroy();
    // A handler of the program is on the call stack.
    bool HandlerRunning() const { return model_ && model_->handlerBusy(); }
    // The profile key of the program's path: "CustomWindow<n>File".
    QString ResumeKey() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The program of the resume entry, loaded and run until it waits; null
    // (and released) when it cannot be.
    std::shared_ptr<qel::macro::MacroMachine> resumeProgram();
    void closeUnmade();
    void saveResumeEntry();

    bool shown_ = false;
    bool destroyed_ = false;
};
