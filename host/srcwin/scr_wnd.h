// The script window: the output on top, the history or the open script's
// listing below, a file bar above and the command edit below them. The
// frame owns the window's model; the views draw it.
#pragma once

#include "host/frame/views/core_view.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "host/srcwin/script_window_model.h"
#include "host/srcwin/stop_dlg.h"
#include "platform/portable_types.h"

#include <functional>
#include <optional>
#include <string>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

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

    // The window's commands, and the edit commands on the command edit.
    Q_INVOKABLE void OnCommand(std::uint32_t id);
    bool Enabled(std::uint32_t id) const;
    // The command edit's Enter.
    void Enter();
    // Repaints both views and the file bar.
    void Refresh();
    // The first file dropped on the window is opened as a script, not run.
    void DropFilesInChildWnd(const QStringList& files) override;

    // The font of both views: the display font, else the one chosen here.
    const qel::FontDescription& ViewFont() const { return font_; }
    void ApplyFont(const qel::FontDescription& font);
    // Update hint 1200: both views take the display font.
    void TakeDisplayFont();
    // Update hint 1312: the configured script runs to its end.
    void RunConfiguredScript();
    // The stop dialog while a run, a step or a typed command is under way.
    CStopDlg* StopDialog() const { return stop_; }
    // The "Sleep" dialog's tick in milliseconds; 0 keeps its second.
    void SetSleepTick(int milliseconds) { sleepTick_ = milliseconds; }

    // Edit command ids.
    static constexpr std::uint32_t kCmdEditClear = 57632;
    static constexpr std::uint32_t kCmdEditCopy = 57634;
    static constexpr std::uint32_t kCmdEditCut = 57635;
    static constexpr std::uint32_t kCmdEditPaste = 57637;
    static constexpr std::uint32_t kCmdEditUndo = 57643;

    // Gives the output row its stored height once the splitter is shown.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void readSettings();
    void saveSettings();
    void applyStoredSplit();
    void started();
    void ended();
    // The frame's tool buttons run the window's commands and show their
    // states: after each command and on every command-update pass.
    void connectToolBar();
    void followToolBar();
    // Around a command line another library runs here; gives the undoing.
    std::function<void()> foreignStarted();
    // The windows open in the main window's area now.
    QList<QMdiSubWindow*> openWindows() const;
    // The last window opened since the windows `before` were open (a macro
    // program's custom window), still shown; else null.
    QMdiSubWindow* windowOpenedSince(const QList<QMdiSubWindow*>& before) const;
    // Makes a window the command opened the active one, with the focus.
    void bringToFront(QMdiSubWindow& window);
    std::optional<std::string> askDataLine();
    // A name from the file dialog, or none when it was cancelled.
    std::optional<std::string> askFile(const char* title, const char* filter, bool existing);
    qel::host::ScriptInterpreter* interpreter_ = nullptr;
    std::unique_ptr<qel::host::ScriptWindowModel> model_;
    CDspCmdView* output_ = nullptr;
    CHisCmdView* history_ = nullptr;
    CommandEditCtrl* edit_ = nullptr;
    QSplitter* splitter_ = nullptr;
    // The output row's stored height until the splitter is shown at its
    // real size.
    std::optional<int> storedSplit_;
    QLineEdit* scriptField_ = nullptr;
    QLineEdit* logField_ = nullptr;
    QLabel* commandLabel_ = nullptr;
    qel::FontDescription font_{};
    QPointer<CStopDlg> stop_;
    std::vector<QAction*> toolButtons_;
    QString section_;
    QString key_;
    bool saved_ = false;
    int sleepTick_ = 0;
};

// The key whose press a widget of the window saw last. The window acts on a
// key's release; a release whose press went elsewhere (the Tab of the
// Ctrl+Tab that brought the window to the front, the Enter that chose it
// in a menu) is no key the person gave this widget.
class KeyPressedHere {
public:
    void pressed(const QKeyEvent& event) {
        if (!event.isAutoRepeat()) key_ = event.key();
    }
    // True for the release of the key last pressed here, once.
    bool released(const QKeyEvent& event) {
        if (event.isAutoRepeat() || event.key() != key_) return false;
        key_ = 0;
        return true;
    }

private:
    int key_ = 0;
};

class QEL_EXPORT CDspCmdView : public CCoreView {
    Q_OBJECT
public:
    explicit CDspCmdView(CScrWnd* frame, QWidget* parent = nullptr);
    void OnDraw(QPainter* painter) override;
    // The next paint brings the last line into view.
    void FollowEnd();
    // An empty row after the last line, where the data-line dialog lies.
    void SetExtraRow(bool extra);
    void SetViewFont(const QFont& font);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    int rows() const;
    void updateRange();

    CScrWnd* frame_;
    bool extraRow_ = false;
    KeyPressedHere pressed_;
};

class QEL_EXPORT CHisCmdView : public CCoreView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CHisCmdView(QWidget* parent = nullptr);
    void OnInitialUpdate() override;
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    void OnDraw(QPainter* painter) override;
    int SelectedEntry() const { return selected_; }
    CScrWnd* Frame() const { return frame_; }
    // The next paint brings the current listing line, or the newest
    // history entry, into view.
    void Follow() { follow_ = true; }
    int FirstRow() const;
    void SetViewFont(const QFont& font);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    int RowAt(const QPoint& point) const;
    int rows() const;
    int count() const;
    void updateRange();

    CScrWnd* frame_ = nullptr;
    int selected_ = -1;
    bool follow_ = true;
    KeyPressedHere pressed_;
};

class QEL_EXPORT CommandEditCtrl : public QLineEdit {
    Q_OBJECT
public:
    explicit CommandEditCtrl(CScrWnd* frame, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    CScrWnd* frame_;
    KeyPressedHere pressed_;
};
