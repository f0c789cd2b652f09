#include "host/frame/automation/socket_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qel::host::automation {
namespace {

bool privateFolder(const std::filesystem::path& folder, std::string& why) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        why = "cannot make " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        why = folder.string() + " is not a folder";
        return false;
    }
    if (status.st_uid != ::getuid() || (status.st_mode & 077) != 0) {
        why = folder.string() + " must belong to this user and be closed to others (mode 0700)";
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::filesystem::path> automationSocketPath(std::string_view product, std::string& why) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime || runtime[0] != '/') {
        why = "XDG_RUNTIME_DIR is not set to an absolute folder";
        return std::nullopt;
    }
    if (product.empty() || product == "." || product == ".." || product.find('/') != std::string_view::npos) {
        why = "the product name \"" + std::string(product) + "\" cannot name a folder";
        return std::nullopt;
    }
    return std::filesystem::path(runtime) / "qelvar" / std::string(product) / "automation";
}

bool prepareSocketFolder(const std::filesystem::path& socket, std::string& why) {
    const auto productFolder = socket.parent_path();
    return privateFolder(productFolder.parent_path(), why) && privateFolder(productFolder, why);
}

}  // namespace qel::host::automation
