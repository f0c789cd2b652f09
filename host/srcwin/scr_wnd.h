// The script window: the output on top, the history or the open script's
// listing below, a file bar above and the command edit below them. The
// frame owns the window's model; the views draw it.
#pragma once

#include "host/frame/views/core_view.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "host/srcwin/script_window_model.h"
#include "platform/portable_types.h"

#include <QLineEdit>

#include <memory>

class QLabel;
class QSplitter;
class CDspCmdView;
class CHisCmdView;
class CommandEditCtrl;

class QEL_EXPORT CScrWnd : public CVqbCoreWnd {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CScrWnd(QWidget* parent = nullptr);
    ~CScrWnd() override;

    static QMenu* WindowMenu();
    static CScrWnd* Current();

    // Scripts run on this interpreter instead of the application's one;
    // before the views are made.
    void UseInterpreter(qel::host::ScriptInterpreter& interpreter) { interpreter_ = &interpreter; }
    // Lays the output view, the history view and the bars around `history`.
    void BuildClient(CHisCmdView* history);

    qel::host::ScriptWindowModel& Model() { return *model_; }
    CDspCmdView* OutputView() const { return output_; }
    CHisCmdView* HistoryView() const { return history_; }
    CommandEditCtrl* CommandEdit() const { return edit_; }
    QSplitter* Splitter() const { return splitter_; }

    void OnCommand(std::uint32_t id);
    bool Enabled(std::uint32_t id) const;
    // The command edit's Enter.
    void Enter();
    // Repaints both views and the file bar.
    void Refresh();

private:
    qel::host::ScriptInterpreter* interpreter_ = nullptr;
    std::unique_ptr<qel::host::ScriptWindowModel> model_;
    CDspCmdView* output_ = nullptr;
    CHisCmdView* history_ = nullptr;
    CommandEditCtrl* edit_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QLineEdit* scriptField_ = nullptr;
    QLineEdit* logField_ = nullptr;
    QLabel* commandLabel_ = nullptr;
};

class QEL_EXPORT CDspCmdView : public CCoreView {
    Q_OBJECT
public:
    explicit CDspCmdView(CScrWnd* frame, QWidget* parent = nullptr);
    void OnDraw(QPainter* painter) override;
    // The next paint brings the last line into view.
    void FollowEnd();

private:
    CScrWnd* frame_;
};

class QEL_EXPORT CHisCmdView : public CCoreView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CHisCmdView(QWidget* parent = nullptr);
    void OnInitialUpdate() override;
    void OnDraw(QPainter* painter) override;
    int SelectedEntry() const { return selected_; }
    CScrWnd* Frame() const { return frame_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int RowAt(const QPoint& point) const;
    int FirstRow() const;

    CScrWnd* frame_ = nullptr;
    int selected_ = -1;
};

class QEL_EXPORT CommandEditCtrl : public QLineEdit {
    Q_OBJECT
public:
    explicit CommandEditCtrl(CScrWnd* frame, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    CScrWnd* frame_;
};
