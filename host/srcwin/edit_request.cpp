/*
 * Connects the host with its source windows through the MDI area. An edit request goes to a view
 * that already shows the file, or else to a new window, with the request handed over in static
 * members of CSrcView. For closing, it collects the modified windows together with callbacks that
 * can still be called after a window is gone.
 */
#include "host/srcwin/edit_request.h"

#include "host/frame/app/vqb_core_app.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/templates/window_commands.h"
#include "host/frame/templates/window_kinds.h"
#include "host/frame/views/option_menu.h"
#include "host/srcwin/source_edit_ctrl.h"
#include "host/srcwin/src_view.h"
#include "host/srcwin/src_wnd.h"

#include <QPointer>

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace qel::srcwin {

namespace {

bool sameText(const std::string& a, const std::string& b) {
    // The sizes must match first, because std::equal reads as many characters from b as a has. The
    // casts keep negative char values out of tolower, where they are undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

void OpenEditFile(const std::string& file, std::uint32_t line) {
    if (file.empty()) return;
    if (QMdiArea* area = vqbApp().GetMDIClient()) {
        for (QMdiSubWindow* frame : area->subWindowList()) {
            for (CSrcView* view : frame->findChildren<CSrcView*>()) {
                // findChildren also returns subclasses; comparing the class name leaves those out.
                if (!sameText(view->metaObject()->className(), "CSrcView")) continue;
                if (!sameText(view->GetDispFilePath(), file)) continue;
                area->setActiveSubWindow(frame);
                view->TagJump_toEdit(file.c_str(), line);
                return;
            }
        }
    }
    // Set before the open and, for mode and name, cleared after it, so a window opened later does
    // not take up this request.
    CSrcView::m_bInitEditMode = 1;
    CSrcView::m_nInitLine = line;
    std::strncpy(CSrcView::m_szInitFilename, file.c_str(), sizeof CSrcView::m_szInitFilename - 1);
    // strncpy adds no terminator when the name fills the buffer.
    CSrcView::m_szInitFilename[sizeof CSrcView::m_szInitFilename - 1] = '\0';
    auto* frame = qobject_cast<qel::host::CMainFrame*>(qel::host::mainWindowOf(nullptr));
    if (frame) frame->windowCommands().open(qel::host::kWindowKinds[1]);
    CSrcView::m_bInitEditMode = 0;
    CSrcView::m_szInitFilename[0] = '\0';
}

void OpenSourceWindow() {
    if (auto* frame = qobject_cast<qel::host::CMainFrame*>(qel::host::mainWindowOf(nullptr)))
        frame->windowCommands().open(qel::host::kWindowKinds[1]);
}

std::vector<qel::host::ChangedSource> ChangedSources() {
    std::vector<qel::host::ChangedSource> changed;
    QMdiArea* area = vqbApp().GetMDIClient();
    if (!area) return changed;
    for (QMdiSubWindow* window : area->subWindowList()) {
        auto* frame = qobject_cast<CSrcWnd*>(window);
        auto* view = frame ? qobject_cast<CSrcView*>(frame->View()) : nullptr;
        if (!view || !view->EditCtrl() || frame->m_bModified != 1) continue;
        // The callbacks outlive this loop, and a QPointer turns null when its window or view is
        // destroyed. Saving then reports true, as no view is left to save.
        QPointer<CSrcWnd> kept(frame);
        QPointer<CSrcView> keptView(view);
        changed.push_back({view->EditCtrl()->GetFilePath(),
                           [kept](bool save) {
                               if (kept) kept->m_bSaveOnClose = save ? 1 : 0;
                           },
                           [keptView] { return !keptView || keptView->SaveBeforeClose(); }});
    }
    return changed;
}

}  // namespace qel::srcwin
