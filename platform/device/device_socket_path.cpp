/*
 * Works out the path of a device's socket and tells whether one is there. Paths are built only
 * inside a folder that privateFolder has accepted, whether it was just made or found.
 */
#include "platform/device/device_socket_path.h"

#include "platform/ipc/ipc_name.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace qel::device {
namespace {

std::string runtimeFolder() {
    // A variable that is unset, relative or names no existing folder falls through to /tmp.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        struct stat st {};
        if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return runtime;
    }
    return "/tmp";
}

bool privateFolder(const std::string& path) {
    struct stat st {};
    // lstat does not follow a symbolic link, so a link planted under this name fails the folder
    // test; a mode such as 0755 fails too.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 0777) == 0700;
}

}  // namespace

std::optional<std::string> deviceFolder(bool create) {
    const std::string path = runtimeFolder() + "/" + ipc::ipcScopePrefix() + ".devices";
    // EEXIST is no failure, as another device may have made the folder; the check below judges it
    // either way.
    if (create && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    if (!privateFolder(path)) return std::nullopt;
    return path;
}

std::optional<std::string> deviceSocketPath(std::string_view deviceName, bool createFolder) {
    if (deviceName.empty()) return std::nullopt;
    const auto folder = deviceFolder(createFolder);
    if (!folder) return std::nullopt;
    // Escaping keeps the name a single path component: "a/b" becomes "a%2Fb".
    return *folder + "/" + ipc::escapedIpcText(deviceName);
}

void removeDeviceSocket(const std::string& socketPath) {
    ::unlink(socketPath.c_str());
    // Another device still served keeps the folder: it is not empty.
    if (const auto slash = socketPath.rfind('/'); slash != std::string::npos)
        ::rmdir(socketPath.substr(0, slash).c_str());
}

bool deviceServed(std::string_view deviceName) {
    const auto path = deviceSocketPath(deviceName, false);
    struct stat st {};
    return path && ::lstat(path->c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid();
}

}  // namespace qel::device
