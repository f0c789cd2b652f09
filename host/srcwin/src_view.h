// The source view: the lines of a source file, the instructions of target
// memory, or both mixed, with break marks and the program counter's line in
// their colours. What it shows and where lives in SourceViewModel; the view
// draws it and forwards scrolling, double clicks and target events.
//
// Derived views (the program window's, a window library's task-pause pane)
// override the virtual operations, which keep their order.
#pragma once

#include "host/datawin/posted_call.h"
#include "host/datawin/skipped_read.h"
#include "host/frame/controls/vqb_tip.h"
#include "host/frame/dialogs/find_dlg.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "host/frame/views/vqb_view.h"
#include "host/srcwin/file_access.h"
#include "host/srcwin/source_view_model.h"

#include <QPointer>
#include <QTimer>

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>
#include <memory>


class CSrcWnd;
class SourceEditCtrl;

class QEL_EXPORT CSrcView : public CVqbView {
    Q_OBJECT
public:
    // Column ids.
    static constexpr int kColLine = 0;
    static constexpr int kColAddress = 1;
    static constexpr int kColBreak = 2;
    static constexpr int kColLabel = 3;
    static constexpr int kColCode = 4;
    static constexpr int kColText = 5;
    static constexpr int kColPass = 6;

    Q_INVOKABLE explicit CSrcView(QWidget* parent = nullptr);
    ~CSrcView() override;

    // A request for the next source view made: its file, line and whether
    // it opens the file for editing. The name is emptied as a view opens.
    static int m_bInitEditMode;
    static unsigned long m_nInitLine;
    static char m_szInitFilename[1024];

    // Colours of one line, filled into `colors`.
    virtual void SetSrcColor(qel::srcwin::ColorPair& colors, long line);
    virtual long IsPCLine(long line);
    virtual void SetMixColor(qel::srcwin::ColorPair& colors, unsigned long line,
                             unsigned long address);
    virtual void SetDisAsmColor(qel::srcwin::ColorPair& colors, unsigned long address);
    virtual void SetCvColor(qel::srcwin::ColorPair& colors, unsigned long address);
    virtual void SetVScrollBar();
    virtual void SetDispMode(long mode);
    virtual void SetLayout();

    void OnInitialUpdate() override;
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    void OnDraw(QPainter* painter) override;
    void OnSize(unsigned type, int cx, int cy) override;

    long ChgViewSource(const char* name, long top);
    long ChgViewMix(const char* name, long top);
    long ChgViewAddr(unsigned long address);
    void ChgViewPC(unsigned long pc);
    void OnOptionViewPC();
    long GetLineMax() const;
    void OnVScroll(int code, int position);

    // The commands of the window's menu, tool bar and context menu, and
    // the states their items show.
    Q_INVOKABLE virtual void OnCommand(std::uint32_t id);
    CVqbCoreWnd::CommandState OnUpdateCommand(std::uint32_t id);
    // The state of command `id` with the target running or not.
    CVqbCoreWnd::CommandState commandState(std::uint32_t id, bool running);
    // The source view of the active window; null when none is active.
    static CSrcView* Active();
    // The context menu of the label, code and text columns at a viewport
    // point; null elsewhere. It deletes itself once closed.
    QMenu* ContextMenu(QPoint clientPoint);
    // Coverage > Base with the current base: the coverage base dialog.
    void OnCoverageBase(std::uint32_t base);
    // The pass-count dialog for the software break at the address.
    void OnPassCount(std::uint32_t address);
    // Color...: the colour dialog over the shared colours; OK raises 1205.
    void OnOptionColor();

    // Find, View Source, the function, watch and editor commands, Save Mix.
    void OnEditFind();
    void FindString();
    void OnViewSource();
    bool FuncToLine(const std::string& name, const char** file, std::uint16_t* line);
    // One more source window on the file at the line.
    static void OpenSrcWin(const char* file, long line);
    void OnOptionOpenEditor();
    // Open with ZAT: the file shown, at its line, in the development
    // environment of the IDE link; 207 when it cannot be asked.
    void OnOptionOpenWithZat();
    void SaveMix();
    // The C-watch tip for a viewport point; the text last shown. While
    // target work is under way nothing is evaluated: the tip is tried again
    // once the work has returned, if the mouse still rests there.
    void PrintCwatch(QPoint point);
    // The tip evaluated again where the mouse is, after the target changed.
    void RefreshTip();
    const std::string& LastTip() const { return lastTip_; }
    CFindDlg* FindDialog() const { return find_; }

    // The right button on the break column at a viewport point: the
    // hardware-event menu for the row's address, or null when there is
    // none to show (no address, the event window open, or the event set at
    // once). It deletes itself once closed.
    QMenu* HardwareEventMenu(QPoint point);
    // Sets hardware event id - 42050 at the address last pressed.
    void OnSetEventRButton(std::uint32_t id);
    // The address of the last right-button press on a break column.
    static std::uint32_t m_dwHWEventAddress;

    // The address of a text row (1 = first); false where it has none.
    bool RowAddress(int row, std::uint32_t* address);

    // The window's settings under a section and key prefix: the font, the
    // View, Color and File records. Loading gives the restore failure
    // result when the saved file cannot be read, else 1.
    int LoadInformation(const QString& section, const QString& key);
    int SaveInformation(const QString& section, const QString& key);
    // Saves under the kind's section (and the resume one at a quit); once.
    void saveSettings();
    // What LoadInformation gives for a saved file that cannot be read: 0
    // while the program starts (the window is not re-created), else 1.
    int m_nRestoreFailure = 1;

    // Saves the edited text as the window closes; false when that failed.
    bool SaveBeforeClose();
    // Ends edit mode as the window closes, its text left as it was saved.
    void FinishEditing(bool tellPanes = true);

    // Edit mode: 1 while the view edits its file.
    int IsEditMode() const;
    // On switches edit mode on in source mode (the file must exist and not
    // be locked for writing elsewhere); off asks to save changed text.
    void OnOptionEditOnoff();
    // Saves the edited text to the path (null or read-only: asks where);
    // 1 saved.
    int EditSave(const char* path);
    // The " *" of the frame's title follows the edited text.
    long SetEditModifiedFlag(unsigned modified, long = 0);
    // The main window's panes while editing: the stopped state, the
    // measured time, the break reason, and the caret or the edit count.
    void ChangePane_StatusBar();
    void DispCaret_StatusBar(int show);
    SourceEditCtrl* EditCtrl() const { return edit_; }
    // The file shown: the edited file in edit mode, empty in disassembly mode.
    std::string GetDispFilePath() const;
    // Opens the file shown for editing at the line; nothing when the view
    // shows another file or is not in source mode.
    void TagJump_toEdit(const char* file, unsigned long line);

    // Errors of the view: set through the view's core, then shown by the
    // display (the program's error display unless replaced).
    void SetErrorDisplay(std::function<void()> show) { showError_ = std::move(show); }
    void ShowError();
    void ShowError(int number);
    void ShowError(int number, const char* text);
    void ShowError(int number, std::uint32_t value);
    void ShowError(int number, const char* text, std::uint32_t value);

    // The model the view draws; tests give the view a core of their own.
    qel::srcwin::SourceViewModel& Model() { return *model_; }
    void UseCore(const qel::host::CoreFunctions& core);
    const qel::host::CoreFunctions& Core() const;

    // Drag and drop: addresses from the address column, selected text from
    // the text column; dropped addresses and function names are shown.
    void StartDragDrop(QPoint pressPoint) override;
    int DropTarget(const QMimeData* data, std::uint32_t dropEffect, QPoint point) override;
    std::uint32_t GetDropEffect(const QMimeData* data, std::uint32_t keyState, QPoint point) override;
    QRect DrawDropRect(const QMimeData* data, std::uint32_t keyState, QPoint point) override;
    // Shows the first dropped file.
    void OnDropFiles(const QStringList& files);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // The frame's title follows the file shown.
    virtual void SetFrameFilename(const std::string& path);
    // Every mode the model takes, also one it falls back to on its own.
    virtual void DispModeSet(long mode);
    // Refills the mixed or disassembly lines after the target changed.
    void Refill();

private:
    void makeModel(const qel::host::CoreFunctions& core);
    // The dialogs answer the model's questions.
    void addQuestions(qel::srcwin::SourceViewPorts& ports);
    void createColumns();
    void applyLayout();
    void OnDrawSrc(QPainter* painter);
    void OnDrawMix(QPainter* painter);
    void OnDrawDisAsm(QPainter* painter);
    void drawCell(QPainter* painter, int id, int row, const QString& text,
                  const qel::srcwin::ColorPair& colors);
    // The text column: the line's bytes as the file holds them.
    void drawTextCell(QPainter* painter, int row, const std::string& bytes,
                      const qel::srcwin::ColorPair& colors);
    void invertSelection(QPainter* painter, int row);
    void draw3D(QPainter* painter, int id, int row, const QString& text, unsigned alignment);
    QString textHeader(const char* name) const;
    QString addressText(std::uint32_t address) const;
    std::int32_t runState() const;
    // The run state the window's controls are drawn by.
    std::int32_t lookRunState() const;
    bool loading() const;
    void drawAgainAfterLoad();
    bool drawAgainAfterLoad_ = false;

    CSrcWnd* frame() const;
    // The child window holding the view is the main window's active one.
    bool inActiveFrame() const;
    bool runToolCommand(std::uint32_t id);
    std::function<void()> showError_;
    QPointer<CFindDlg> find_;
    std::string editor_;
    std::string editorParameters_;
    std::vector<pid_t> editors_;
    CVqbTip tip_;
    std::string lastTip_;
    QPoint tipPoint_{-1, -1};
    QTimer tipTimer_;
    // How soon a tip held back by target work is tried again.
    static constexpr int kTipRetryMs = 100;
    QString KindName() const;
    void restoreSettings();
    void applyColumnWidths();
    bool settingsSaved_ = false;
    void onModeCommand(std::uint32_t id);
    void onLayoutCommand(std::uint32_t id);
    void onTab();
    void onViewAddress();
    void onView();
    void onLineAssemble();
    void onCoverageCommand(std::uint32_t id);
    void toggleBreakCommand();
    void onCome();
    void onSetPcHere();
    void copySelection();
    void redrawAll();
    int rowAt(QPoint point) const;
    int textColumnAt(QPoint point) const;
    bool doubleClicking_ = false;
    void endEditMode();
    void onEditCommand(std::uint32_t id);
    void layoutEditCtrl();
    qel::srcwin::FileAccess share_;
    // The screen cells of the selection as last drawn.
    QRect selectionRect_;

    const qel::host::CoreFunctions* core_ = nullptr;  // null: the program's
    SourceEditCtrl* edit_ = nullptr;  // not null exactly in edit mode
    std::unique_ptr<qel::srcwin::SourceViewModel> model_;
    bool settingScrollBar_ = false;
    int addressDigits_ = 8;
    // Last: a scroll skipped during target work; the lines are read again
    // once the work has ended.
    qel::host::SkippedRead scrollRead_{qel::host::postedTo(this), [this] {
                                           Refill();
                                           SetVScrollBar();
                                           viewport()->update();
                                       }};
};
