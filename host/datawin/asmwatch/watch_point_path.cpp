/*
 * Derives the watch-point file's path from the fields alone, without touching the disk:
 * "/work/demo.v2.abs" kept beside the program gives "/work/demo.v2.cwp".
 */
#include "host/datawin/asmwatch/watch_point_path.h"

namespace qel::host {

std::string WatchPointPath::file() const {
    if (programFile.empty()) return {};
    const std::size_t slash = programFile.rfind('/');
    std::string name = slash == std::string::npos ? programFile : programFile.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    name += ".cwp";

    std::string folder;
    if (saveWithProgram != 0) {
        if (slash != std::string::npos) folder = programFile.substr(0, slash + 1);
    } else {
        folder = savePath;
    }
    // Also reached when the program's name has no folder part, even if the file should stay beside
    // it.
    if (folder.empty()) folder = userFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + name;
}

}  // namespace qel::host
