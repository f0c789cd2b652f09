// The MDI child frame of every data window: a window-kind name, a title,
// a window id, a help topic, an optional tool bar the user restyles, the
// kind's "&Option" popup merged into the main menu while the window is
// active, and the saving and restoring of its place: per kind while the
// program runs, per open window for the resume at the next start.
//
// A derived kind sets the members in its constructor and the window
// template calls OnCreate once the frame holds its view. Window libraries
// derive from this class, so the virtual operations keep their order.
#pragma once

#include "host/frame/views/vqb_tool_bar.h"
#include "host/frame/toolbar/toolbar_customize_dialog.h"
#include "host/frame/views/tool_bar_style.h"
#include "host/frame/views/window_placement.h"
#include "platform/portable_types.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QDropEvent;
class QMenu;
class QToolBar;

class QEL_EXPORT CVqbCoreWnd : public QMdiSubWindow {
    Q_OBJECT
public:
    // Command ids every child frame handles.
    static constexpr std::uint32_t kToolBarId = 0xE820;
    static constexpr std::uint32_t kCmdViewToolBar = 59392;
    static constexpr std::uint32_t kCmdToolBarFlat = 41105;
    static constexpr std::uint32_t kCmdToolBarList = 41106;
    static constexpr std::uint32_t kCmdToolBarLabel = 41107;
    static constexpr std::uint32_t kCmdToolBarCustomize = 41108;
    static constexpr std::uint32_t kCmdFileSave = 57603;
    static constexpr std::uint32_t kCmdFileSaveAs = 57604;

    // A command's state as its menu item and tool button show it.
    struct CommandState {
        bool enabled = true;
        bool checked = false;
    };

    explicit CVqbCoreWnd(QWidget* parent = nullptr);
    ~CVqbCoreWnd() override;

    // Restores the window from its resume entry; 1.
    virtual int ResumeWnd();
    // This window's number among the open windows of its kind, counted once.
    virtual int GetWindowNumber();
    // Hands files dropped on the window to its view as a DropFilesEvent.
    virtual void DropFilesInChildWnd(const QStringList& files);
    // Builds the tool bar and applies the saved settings; -1 when the tool
    // bar cannot be made (the window must not be shown then), else 0.
    int OnCreate();
    // Saves the settings; run once, when the window closes or goes away.
    void OnDestroy();

    void SetWinID(std::int32_t id) { m_nWinID = id; }
    std::int32_t GetWinID() const { return m_nWinID; }
    std::uint32_t GetHelpTopicID() const { return m_dwHelpTopic; }
    void Get_SectionKeyName_for_Initial(QString& section, QString& key);
    void Get_SectionKeyName_for_NotInitial(QString& section, QString& key) const;

    // Whether a size was saved for this window: its resume entry while
    // start-up restores windows, its kind's size after start-up; during a
    // start-up that restores nothing it counts as saved.
    bool HasSavedSize();
    // A form shown for the first time without a saved size shrinks the
    // frame to the size its layout asks for (it never grows it).
    void FitToFormUnlessSaved();

    // The view the frame shows below its tool bar.
    void SetView(QWidget* view);
    QWidget* View() const { return view_; }
    CVqbToolBar* ToolBar() const { return toolBar_; }
    bool HasToolBar() const { return m_nDefaultButtonCount != 0 && toolBar_; }
    const qel::host::ToolBarStyle& Style() const { return style_; }
    // The rectangle the window has when neither minimised nor maximised.
    QRect NormalRect() const { return normalRect_; }

    // Commands, and the states their menu items show.
    void OnViewToolBar();
    void OnViewToolBarFlat();
    void OnViewToolBarLabel();
    void OnViewToolBarList();
    // "Customize...": opens the customisation dialog on the window's tool
    // bar, or brings the open one to the front.
    void OnViewToolBarCustomize();
    CommandState OnUpdateCommand(std::uint32_t commandId) const;
    // The user's rearranging of the tool bar: buttons may not be inserted or
    // deleted while Shift is held (0), else 1; Reset brings the default
    // layout back; a bar left with separators only gets the default layout
    // when the rearranging ends.
    int OnTBNQuery(bool shiftHeld) const { return qel::host::ToolBarCustomizer::query(shiftHeld); }
    void OnTBNReset();
    void OnTBNEndAdjust();

    // The tool bar's context menu; null when the window has no tool bar.
    QMenu* ToolBarContextMenu();
    // Runs the command of an item of the kind's "&Option" menu as a click on
    // the item does, the item's state asked first; false when no item has
    // the id or it is greyed.
    bool RunMenuCommand(std::uint32_t id);

    // The tool bar's buttons as command ids, 0 for a separator; empty
    // without a tool bar. Setting them shows the commands of the kind's
    // buttons in that order and skips any other id.
    qel::host::ToolBarButtons GetToolBarButtons() const;
    void SetToolBarButtons(const qel::host::ToolBarButtons& buttons);
    // Every button the kind offers with its label: the kind's buttons, then
    // any other command of its default layout.
    std::vector<qel::host::ToolBarCommand> ToolBarCatalogue() const;
    // The open customisation dialog; null when none is open.
    qel::host::ToolBarCustomizeDialog* CustomizeDialog() const { return customize_; }

    // The last tool-bar choices made in any window.
    static int m_bPrevBarFlat;
    static int m_bPrevBarLabel;
    static int m_bPrevBarList;

    // The window id of the window kind that opens a file, by its name; -1
    // when no kind does. Set by the main frame.
    static std::function<std::int32_t(const QString& file)> windowIdForFile;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // Set by the derived kind's constructor.
    QString m_strWndName;                         // kind name: profile section and key base
    QMenu* m_pWindowMenu = nullptr;               // its first popup is the kind's "&Option"
    QString m_strTitle;
    std::vector<std::uint32_t> m_DefaultButtons;  // 0 is a separator
    std::vector<std::pair<std::uint32_t, QString>> m_ButtonTexts;  // command id, label
    int m_nDefaultButtonCount = 0;                // 0: no tool bar
    int m_nImageHeight = 0;
    int m_nImageWidth = 0;
    std::uint32_t m_dwHelpTopic = 0xFFFFFFFFu;

private:
    void onWindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);
    void onActivated(bool active);
    bool createToolBar();
    void applyDefaultLayout();
    void changeButtonSize();
    void applyToolBarStyle();
    void restoreFromKindSection();
    void readKindStyle();
    void applyPlacement(const qel::host::WindowPlacement& placement);
    qel::host::WindowPlacement currentPlacement() const;
    // The main window's free area for data windows, in this window's
    // parent coordinates; empty outside an MDI area.
    QRect freeArea() const;
    int captionHeight() const;
    void styleChanged();

    qel::host::ToolBarButtons defaultButtons() const;
    void saveToolBarButtons();

    CVqbToolBar* toolBar_ = nullptr;
    // One action a button of the kind, made with the tool bar; the bar only
    // shows them.
    std::map<std::uint32_t, QAction*> buttonActions_;
    QPointer<qel::host::ToolBarCustomizeDialog> customize_;
    QWidget* view_ = nullptr;
    QWidget* body_ = nullptr;
    qel::host::ToolBarStyle style_;
    std::int32_t m_nWinID = 0;
    int windowNumber_ = -1;
    QString registeredKind_;
    std::optional<QRect> pendingNormal_;
    QRect normalRect_;
    bool merged_ = false;
    bool destroyed_ = false;
};
