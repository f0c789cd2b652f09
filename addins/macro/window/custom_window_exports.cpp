// The add-in window entry points of the macro engine library, and the
// hand-off that gives a waiting program its window through them.
#include "addins/macro/api/ybengine.h"
#include "addins/macro/library/macro_library.h"
#include "addins/macro/window/customview.h"
#include "addins/macro/window/customwnd.h"
#include "host/frame/app/vqb_core_app.h"

using namespace qel::macro;

namespace {

constexpr unsigned kCustomWindowResource = 110;

int openWindows() { return vqbApp().CountOpenMDIChildFrame(&customview::staticMetaObject); }

// The template lives with the application; it is found again by the window
// id it was given, so an application made anew gets a new one.
CVqbDocTemplate* customTemplate() {
    CVqbCoreApp& app = vqbApp();
    if (CVqbDocTemplate* made = app.GetDocTemplate(long(kCustomWindowId))) return made;
    CVqbDocTemplate* made = app.CreateDocTemplate(kCustomWindowResource, &CVqbDoc::staticMetaObject,
                                                  &customwnd::staticMetaObject, &customview::staticMetaObject);
    if (made) made->SetWinID(kCustomWindowId);
    return made;
}

class FrameHandOff final : public WindowHandOff {
public:
    Result createWindow(MacroMachine&) override {
        if (openWindows() >= int(window::kMaxOpenWindows)) return {0, kErrorTooManyWindows};
        return CreateMDIChildFrame(std::int32_t(kCustomWindowId)) ? Result{1, 0} : Result{0, kErrorCannotCreateWindow};
    }
};

}  // namespace

extern "C" {

int InitializeMDIChildFrame() {
    static FrameHandOff handOff;
    macroLibrary().setWindowHandOff(&handOff);
    return customTemplate() ? 1 : 0;
}

int CreateMDIChildFrame(std::int32_t windowId) {
    if (openWindows() >= int(window::kMaxOpenWindows)) return 0;
    CVqbDocTemplate* made = customTemplate();
    if (!made) return 0;
    made->SetWinID(windowId);
    const int created = vqbApp().CreateMDIChildFrame(made);
    // Found again by the id of every custom window.
    made->SetWinID(kCustomWindowId);
    return created;
}

int IsEnableToOpen() { return 1; }

unsigned GetOptionMenuID() { return 0; }
}
