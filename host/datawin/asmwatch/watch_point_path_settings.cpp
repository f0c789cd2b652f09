// The automatic file's inputs from the core and the application's settings.
#include "host/datawin/asmwatch/watch_point_path.h"

#include "host/frame/app/vqb_core_app.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/profile/user_files.h"

#include <filesystem>
#include <system_error>

namespace qel::host {

WatchPointPath WatchPointPath::current(const CoreFunctions& core) {
    WatchPointPath path;
    // Without this call or a program name, programFile stays empty; file() is then empty too and
    // the copy below is skipped.
    if (core.EVT_ChkLoadfile) {
        const char* program = nullptr;
        std::int32_t mode = 0;
        core.EVT_ChkLoadfile(&program, &mode);
        if (program) path.programFile = program;
    }
    path.saveWithProgram = static_cast<int>(AfxGetProfileInt("Other", "SaveWpWithAbs", 1, nullptr));
    path.savePath = AfxGetProfileString("OTHER", "WpSavePath", "");
    const std::filesystem::path& profile = vqbApp().ProfilePath();
    path.userFolder = userOwnFolder(profile).string();
    const std::filesystem::path file = path.file();
    // Only a file that resolves directly into the user's folder is looked up for copying, so all
    // other inputs must be set before this.
    if (!file.empty() && file.parent_path() == std::filesystem::path(path.userFolder)) {
        if (const auto kept = keptByEarlierVersion(profile, vqbApp().ProgramFolder(), file.filename())) {
            std::error_code error;
            // Without an overwrite option copy_file refuses an existing target, so a file already
            // there stays. The error is dropped, and the path is returned either way.
            std::filesystem::copy_file(*kept, file, error);
        }
    }
    return path;
}

// Gathers the inputs anew on each call, so it can also trigger the copy.
std::string GetWatchPointPath(const CoreFunctions& core) { return WatchPointPath::current(core).file(); }

}  // namespace qel::host
