// The frames of the source window and of the program window: the window
// kind's name and the file shown in the title; the program window cannot be
// closed while the target needs it.
#pragma once

#include "host/frame/app/core_functions.h"
#include "host/frame/views/vqb_core_wnd.h"

#include <string>
#include <vector>

class QMenu;

class QEL_EXPORT CSrcWnd : public CVqbCoreWnd {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CSrcWnd(QWidget* parent = nullptr);

    // The file shown, in the title after the window's name; empty in
    // disassembly mode.
    virtual void SetFilename(const std::string& path);
    const std::string& Filename() const { return filename_; }
    // The kind's name: "SrcWindow" or "PrgWindow".
    QString KindName() const { return m_strWndName; }
    // The window's "&Option" menu, shared by every source and program window.
    static QMenu* WindowMenu();
    static QMenu* MakeWindowMenu();
    // Removes from the menu what the target cannot serve; run on activation.
    static void TrimMenu(QMenu* menu, const qel::host::CoreFunctions& core);
    // The tool bar's buttons run the view's commands.
    void ConnectToolBar();
    // The buttons show the view's command states, as the menu items do.
    void followToolBar();
    // Takes the cycling Mode item out of the window's "&Option" > "&Mode"
    // popup: the three modes have items of their own, and the cycle stays
    // reachable through shortcut keys.
    void DropModeCycleItem();

    // 1: the view closes the window when its file can no longer be read
    // after a load.
    int m_bCloseOnMissingFile = 1;
    // 1 while the view's edit holds text that differs from the file.
    int m_bModified = 0;
    // The answer to the save question as the window closed: 1 save.
    int m_bSaveOnClose = 0;

protected:
    // Asks whether edited text is to be saved, then saves the view's settings.
    void closeEvent(QCloseEvent* event) override;
    void setKind(const QString& name, const QString& title);

private:
    std::string filename_;
    bool toolBarConnected_ = false;
    std::vector<QAction*> toolButtons_;
};

class QEL_EXPORT CPrgWnd : public CSrcWnd {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CPrgWnd(QWidget* parent = nullptr);

    // Also makes the file the symbol tables' current source file.
    void SetFilename(const std::string& path) override;
    // Whether the target lets the window go (capability 1018 answers 1).
    bool MayClose() const;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Neither the system menu's Close nor the title bar's close button is
    // offered while the window may not be closed; run before the window
    // shows and again at each activation, so both come back once the
    // target lets the window go.
    void PreCreateWindow();
};
