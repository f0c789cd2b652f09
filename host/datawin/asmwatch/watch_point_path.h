// The automatic watch-point file of the loaded program, shared by the ASM
// watch and the C watch windows: the program's file name without its last
// extension plus ".cwp", in the program's folder, or in the folder the
// settings name, or in the user's own folder.
#pragma once

#include "host/frame/app/core_functions.h"

#include <string>

namespace qel::host {

struct WatchPointPath {
    // The loaded program's file; empty when none is loaded.
    std::string programFile;
    // [Other] SaveWpWithAbs: nonzero keeps the file beside the program.
    int saveWithProgram = 1;
    // [OTHER] WpSavePath, used when the file is not kept beside the program.
    std::string savePath;
    // Where the file goes when neither gives a folder: the settings file's
    // folder, never the host program's, which every user shares.
    std::string userFolder;

    // The file's path; empty without a program.
    std::string file() const;

    // The inputs as the core and the application's settings give them now.
    // A file the user kept in the host program's folder before, where the
    // user's folder has none, is copied there first, so that both watch
    // windows go on from it.
    static WatchPointPath current(const CoreFunctions& core);
};

// The automatic file of the loaded program, empty when no program is loaded.
std::string GetWatchPointPath(const CoreFunctions& core);

}  // namespace qel::host
