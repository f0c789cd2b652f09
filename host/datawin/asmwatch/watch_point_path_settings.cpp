// The automatic file's inputs from the core and the application's settings.
#include "host/datawin/asmwatch/watch_point_path.h"

#include "host/frame/profile/profile_functions.h"

namespace qel::host {

WatchPointPath WatchPointPath::current(const CoreFunctions& core) {
    WatchPointPath path;
    if (core.EVT_ChkLoadfile) {
        const char* program = nullptr;
        std::int32_t mode = 0;
        core.EVT_ChkLoadfile(&program, &mode);
        if (program) path.programFile = program;
    }
    path.saveWithProgram = static_cast<int>(AfxGetProfileInt("Other", "SaveWpWithAbs", 1, nullptr));
    path.savePath = AfxGetProfileString("OTHER", "WpSavePath", "");
    path.hostFolder = AfxGetModuleDirectory();
    return path;
}

std::string GetWatchPointPath(const CoreFunctions& core) { return WatchPointPath::current(core).file(); }

}  // namespace qel::host
