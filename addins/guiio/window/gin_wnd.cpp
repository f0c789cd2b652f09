/*
 * Fills in the CVqbCoreWnd fields for the GUI input panel, taking its menu and button captions
 * from the tables behind panelMenu and buttonTexts.
 */
#include "addins/guiio/window/gin_wnd.h"

#include "addins/guiio/window/panel_menus.h"

using namespace qel::guiio;

CGinWnd::CGinWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    m_strWndName = QStringLiteral("GUIInputWindow");
    m_strTitle = QStringLiteral("GUI Input Window");
    m_pWindowMenu = panelMenu(PanelKind::Input);
    // The zeros count as entries too, so the count below is 9.
    m_DefaultButtons = {cmd::kSet, 0, cmd::kMakeButton, cmd::kMakeText, 0, cmd::kGrid, 0, cmd::kLoad, cmd::kSave};
    m_nDefaultButtonCount = int(m_DefaultButtons.size());
    m_ButtonTexts = buttonTexts({cmd::kSet, cmd::kMakeButton, cmd::kMakeText, cmd::kGrid, cmd::kLoad, cmd::kSave,
                                 cmd::kDelete, cmd::kCopy, cmd::kPaste});
    m_nImageWidth = 16;
    m_nImageHeight = 16;
    m_dwHelpTopic = 2090;
}

