// A window library as the add-in ones are built: linked against the frame
// library, it reaches the application through vqbApp() from its entry points
// and leaves what it saw for the test.
#include "host/frame/app/vqb_core_app.h"

#include <cstdio>

namespace {
struct Seen {
    const void* app = nullptr;
    char applicationName[64] = {};
    char definitionFile[256] = {};
    const void* document = nullptr;
    int created = 0;
};
Seen seen;
}  // namespace

extern "C" {
__attribute__((visibility("default"))) void* stub_window_library_seen() { return &seen; }

__attribute__((visibility("default"))) int WindowLibraryInitialize() {
    CVqbCoreApp& app = vqbApp();
    seen.app = &app;
    std::snprintf(seen.applicationName, sizeof seen.applicationName, "%s", app.ApplicationName().c_str());
    std::snprintf(seen.definitionFile, sizeof seen.definitionFile, "%s", app.GetDefFilename().c_str());
    return 1;
}

// Creating a window: the library finds the application's one document and
// adds to the application's list of recent downloads.
__attribute__((visibility("default"))) int WindowLibraryCreate(int windowId) {
    seen.created = windowId;
    seen.document = vqbApp().GetDocument();
    return vqbApp().RecentDownloads().Add("/tmp/created-by-window-library.abs", 2);
}

__attribute__((visibility("default"))) int WindowLibraryIsEnableToOpen() { return 1; }
__attribute__((visibility("default"))) unsigned WindowLibraryGetOptionMenuID() { return 0; }
}
