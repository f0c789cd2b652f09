#include "host/frame/profile/profile_location.h"

#include "host/frame/app/definition_file.h"
#include "platform/settings/private_profile.h"
#include "platform/system/private_folders.h"
#include "platform/system/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace qel::host {

namespace {

// Below the settings folder, folders this deep are closed too: the
// product's tool bars and scripts/run's settings lie one down.
constexpr int kClosedDepth = 4;

// The folder open at `at` (named `folder`), and its files and folders below
// it, readable by their owner alone, where they are this user's.
void closeFolderToOthers(int at, const std::filesystem::path& folder, int depth) {
    struct stat info {};
    if (::fstat(at, &info) != 0 || info.st_uid != ::geteuid()) return;
    if ((info.st_mode & 077) != 0) ::fchmod(at, info.st_mode & 07700);
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        struct stat file {};
        if (::fstatat(at, name.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0 || file.st_uid != ::geteuid()) continue;
        if (S_ISDIR(file.st_mode) && depth > 0) {
            const system::UniqueFd below(
                ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (below) closeFolderToOthers(below.get(), entry->path(), depth - 1);
            continue;
        }
        if (!S_ISREG(file.st_mode) || (file.st_mode & 077) == 0) continue;
        ::fchmodat(at, name.c_str(), file.st_mode & 07700, 0);
    }
}

// The settings folder, its folders and the files in them readable by
// their owner alone, however they came to be (made by hand with `mkdir -p`,
// copied, left by an older version): they hold the target's address, the
// paths of the user's programs and the command history. Only what is this
// user's is changed and links in the folder are not followed. Whatever the
// program writes there later is made so too.
void closeToOthers(const std::filesystem::path& folder) {
    system::keepPrivate(folder);
    const system::UniqueFd at(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (at) closeFolderToOthers(at.get(), folder, kClosedDepth);
}

}  // namespace

std::filesystem::path profilePathFor(const CommandLineOptions& options,
                                     std::string_view applicationName,
                                     const std::filesystem::path& programFolder) {
    const std::string name = options.profileNameGiven ? options.profileName
                                                      : std::string(applicationName) + ".ini";
    if (options.initialFolderGiven) return std::filesystem::path(options.initialFolder) / name;
    const std::filesystem::path folder = userSettingsFolder();
    return (folder.empty() ? programFolder : folder) / name;
}

std::filesystem::path userSettingsRoot() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/') return std::filesystem::path(config) / "qelvar";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::filesystem::path(home) / ".config" / "qelvar";
    return {};
}

void makePrivateFolders(const std::filesystem::path& folder) {
    // Outermost first; a folder that exists keeps the mode its owner gave it.
    std::filesystem::path made;
    for (const auto& part : folder) {
        made /= part;
        if (made == made.root_path()) continue;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) break;
    }
}

std::filesystem::path userSettingsFolder() {
    const std::filesystem::path root = userSettingsRoot();
    if (root.empty()) return {};
    makePrivateFolders(root);
    closeToOthers(root);
    return root;
}

std::filesystem::path userProfilePath(std::string_view programName) {
    const std::filesystem::path root = userSettingsRoot();
    if (root.empty()) return {};
    const std::filesystem::path own = root / (std::string(programName) + ".ini");
    const std::string definition = settings::PrivateProfile(own).getString("Setting", "DefFileName");
    std::error_code error;
    if (definition.empty() || !std::filesystem::is_regular_file(definition, error)) return own;
    return root / (productName(definition) + ".ini");
}

}  // namespace qel::host

long DeleteRegistryTree(const char* subKeyPath) {
    if (!subKeyPath || !*subKeyPath || *subKeyPath == '/' || *subKeyPath == '\\') return EINVAL;
    const std::filesystem::path root = qel::host::userSettingsRoot();
    if (root.empty()) return ENOENT;
    std::filesystem::path target = root;
    std::string part;
    const std::string text = subKeyPath;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\\' || text[i] == '/') {
            if (part == "..") return EINVAL;
            if (!part.empty() && part != ".") {
                // A linked folder on the way would lead out of the settings.
                if (target != root && std::filesystem::is_symlink(target)) return EINVAL;
                target /= part;
            }
            part.clear();
        } else {
            part += text[i];
        }
    }
    if (target == root) return EINVAL;
    std::error_code error;
    const auto status = std::filesystem::symlink_status(target, error);
    if (error || !std::filesystem::exists(status)) return ENOENT;
    // remove_all removes a link itself and never what it points to.
    std::filesystem::remove_all(target, error);
    return error ? error.value() : 0;
}
