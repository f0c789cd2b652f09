// The eight entry points the host's add-in window loader calls. The core
// is bound at the first call; without it every entry point gives 0.
#include "addins/guiio/library/guiio_exports.h"

#include "addins/guiio/library/guiio_core.h"
#include "addins/guiio/view/gin_view.h"
#include "addins/guiio/view/gout_view.h"
#include "addins/guiio/window/gin_wnd.h"
#include "addins/guiio/window/gout_wnd.h"
#include "addins/guiio/window/panel_menus.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/portable_types.h"

namespace {

using namespace qel::guiio;

constexpr unsigned kInputTemplate = 583;
constexpr unsigned kOutputTemplate = 584;

// Both templates stay null until their Initialize call succeeds; the matching Create call then has
// something to build from.
CVqbDocTemplate* g_input = nullptr;
CVqbDocTemplate* g_output = nullptr;

// A view of this kind that is already open is used again, so there is no second window and
// windowId is ignored. Without a template the result is 0.
int create(CVqbDocTemplate* docTemplate, const QMetaObject* view, int windowId) {
    if (vqbApp().CountOpenMDIChildFrame(view) > 0) return vqbApp().ActiveMDIChildFrame(view);
    if (!docTemplate) return 0;
    // The id has to be on the template before the frame is created from it.
    docTemplate->SetWinID(windowId);
    return vqbApp().CreateMDIChildFrame(docTemplate);
}

}  // namespace

extern "C" {

// Must come before CreateGuiInputWindow, which without the template can only return a window that
// is already open.
QEL_EXPORT int InitializeGuiInputWindow() {
    if (!ensureCoreBound()) return 0;
    g_input = vqbApp().CreateDocTemplate(kInputTemplate, &CVqbDoc::staticMetaObject, &CGinWnd::staticMetaObject,
                                         &CGinView::staticMetaObject);
    return g_input ? 1 : 0;
}

QEL_EXPORT int CreateGuiInputWindow(int windowId) {
    if (!ensureCoreBound()) return 0;
    return create(g_input, &CGinView::staticMetaObject, windowId);
}

// The input window needs nothing but a bound core, while its output counterpart also asks the
// service.
QEL_EXPORT int IsEnableToOpenGuiInputWindow() { return ensureCoreBound() ? 1 : 0; }

QEL_EXPORT int GetOptionMenuIDGuiInputWindow() { return ensureCoreBound() ? int(kInputMenuId) : 0; }

QEL_EXPORT int InitializeGuiOutputWindow() {
    if (!ensureCoreBound()) return 0;
    g_output = vqbApp().CreateDocTemplate(kOutputTemplate, &CVqbDoc::staticMetaObject, &CGoutWnd::staticMetaObject,
                                          &CGoutView::staticMetaObject);
    return g_output ? 1 : 0;
}

QEL_EXPORT int CreateGuiOutputWindow(int windowId) {
    if (!ensureCoreBound()) return 0;
    return create(g_output, &CGoutView::staticMetaObject, windowId);
}

// Enabled only if the service answers the output panel query with something other than 0; any such
// answer becomes 1.
QEL_EXPORT int IsEnableToOpenGuiOutputWindow() {
    if (!ensureCoreBound()) return 0;
    return serviceInfo(query::kOutputPanel) != 0 ? 1 : 0;
}

QEL_EXPORT int GetOptionMenuIDGuiOutputWindow() { return ensureCoreBound() ? int(kOutputMenuId) : 0; }

}
