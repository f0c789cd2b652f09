/*
 * Works out where a product's runtime files live, names them per IPC scope, and makes or removes
 * the two folder levels above them. Working out a path does not create it:
 * makeProductRuntimeFolder has to succeed before files are put there.
 */
#include "host/frame/automation/runtime_folder.h"

#include "platform/ipc/ipc_name.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qel::host {
namespace {

// A folder that already exists is not taken on its name: it goes through the same checks as a new
// one. lstat does not follow a link, so a link to a directory fails S_ISDIR. Any group or other
// permission fails too: 0750 & 077 leaves 050.
bool privateFolder(const std::filesystem::path& folder, std::string& why) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        why = "cannot make " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        why = folder.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0) {
        why = folder.string() + " is not a private folder of this user (mode 0700)";
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::filesystem::path> productRuntimeFolder(std::string_view product, std::string& why) {
    // The name must be a single path component, since it is appended to the base as it stands.
    if (product.empty() || product == "." || product == ".." || product.find('/') != std::string_view::npos) {
        why = "the product name \"" + std::string(product) + "\" cannot name a folder";
        return std::nullopt;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::filesystem::path base = runtime && *runtime == '/'
                                           ? std::filesystem::path(runtime) / "qelvar"
                                           : std::filesystem::path("/tmp/qelvar-" + std::to_string(::getuid()));
    return base / std::string(product);
}

std::string instanceFileName(std::string_view stem, std::string_view ending) {
    std::string name(stem);
    if (const char* scope = std::getenv(ipc::kScopeVariable); scope && *scope)
        name += "." + ipc::escapedIpcText(scope);
    return name + std::string(ending);
}

// The parent goes first because mkdir makes one level only; if it is refused, the product's folder
// is not touched.
bool makeProductRuntimeFolder(const std::filesystem::path& folder, std::string& why) {
    return privateFolder(folder.parent_path(), why) && privateFolder(folder, why);
}

void removeEmptyProductRuntimeFolder(const std::filesystem::path& folder) {
    // A folder still in use (another desktop's files, one that starts) is
    // not empty, and stays.
    ::rmdir(folder.c_str());
    ::rmdir(folder.parent_path().c_str());
}

}  // namespace qel::host
