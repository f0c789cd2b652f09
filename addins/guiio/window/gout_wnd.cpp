/*
 * Fills in the CVqbCoreWnd fields for the GUI output panel, with the menu and captions drawn from
 * the shared panel tables.
 */
#include "addins/guiio/window/gout_wnd.h"

#include "addins/guiio/window/panel_menus.h"

using namespace qel::guiio;

CGoutWnd::CGoutWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    m_strWndName = QStringLiteral("GUIOutputWindow");
    m_strTitle = QStringLiteral("GUI Output Window");
    m_pWindowMenu = panelMenu(PanelKind::Output);
    // The count below includes the zeros, giving 10.
    m_DefaultButtons = {cmd::kSet,  0, cmd::kMakeLabel, cmd::kMakeLed, cmd::kMakeText, 0, cmd::kGrid,
                        0,          cmd::kLoad, cmd::kSave};
    m_nDefaultButtonCount = int(m_DefaultButtons.size());
    // Delete, copy, paste and the two RAM monitor commands get captions here although the default
    // buttons leave them out.
    m_ButtonTexts = buttonTexts({cmd::kSet, cmd::kMakeLabel, cmd::kMakeLed, cmd::kMakeText, cmd::kGrid, cmd::kLoad,
                                 cmd::kSave, cmd::kDelete, cmd::kCopy, cmd::kPaste, cmd::kRamMonitorArea,
                                 cmd::kSamplingPeriod});
    m_nImageWidth = 16;
    m_nImageHeight = 16;
    m_dwHelpTopic = 2100;
}
