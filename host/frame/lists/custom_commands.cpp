/*
 * Puts the stored lists to use: it picks the custom windows for the menu, hands a macro file to
 * the engine, looks up a script command's file, and starts the configured Make command. The
 * lookups and runMake read the profile afresh on each call, so they see what was last saved there,
 * not edits still open in a dialog.
 */
#include "host/frame/lists/custom_commands.h"

#include "host/frame/errors/err_functions.h"
#include "host/frame/idelink/editor_command.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/module/module.h"
#include "platform/settings/private_profile.h"
#include "platform/system/regular_file.h"
#include "platform/ui/ui_services.h"

#include <spawn.h>
#include <sys/stat.h>

#include <cerrno>

extern char** environ;

namespace qel::host::lists {
namespace {

constexpr int kErrFileNotFound = 204;
constexpr int kErrPathNotFound = 205;
constexpr int kErrNoMemory = 206;
constexpr int kErrCannotExecute = 207;
constexpr const char* kNoMakeFolder = "no Make folder is set: Environment > Customize > Tool Entry > Make Directory";
constexpr const char* kNoMakeCommand = "no Make command is set: Environment > Customize > Tool Entry > Make Command";

bool isFolder(const std::string& path) {
    struct stat status {};
    // stat follows symbolic links, so a link to a folder counts as one.
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::vector<ListEntry> customWindowMenu(const std::filesystem::path& profile) {
    const settings::PrivateProfile file(profile);
    const std::string countText = file.getString(kCustomWindows.section, kCustomWindows.countKey, "0");
    const long count = std::strtol(countText.c_str(), nullptr, 10);
    std::vector<ListEntry> shown;
    // Text without a number gives 0 and a negative count never enters the loop; the second test
    // caps a large count at 256.
    for (long i = 0; i < count && i < long(kMaxEntries); ++i) {
        const auto entry = parseEntry(file.getString(kCustomWindows.section, std::to_string(i)));
        if (entry && entry->inMenu()) shown.push_back(*entry);
    }
    return shown;
}

void runCustomWindow(const std::string& path) {
    // The file is checked first, so a path that cannot be opened as a regular file ends in a beep
    // and never reaches the engine.
    if (std::string reason; !system::openRegularFile(path, reason)) {
        ui::uiServices().beep();
        return;
    }
    using LoadMacroFile = void (*)(const char*);
    // When the entry point is not found, load is null and the call quietly does nothing.
    if (auto load = reinterpret_cast<LoadMacroFile>(
            module::findEntryPoint(vqbApp().GetYBEngineDllInstance(), "LoadMacroFile"))) {
        load(path.c_str());
    }
}

std::optional<std::string> scriptCommandFile(const std::filesystem::path& profile, int k) {
    const settings::PrivateProfile file(profile);
    // k is the stored key, not a position in a filtered list, and the entry's mark plays no part.
    const auto entry = parseEntry(file.getString(kScriptCommands.section, std::to_string(k)));
    if (!entry || entry->path.empty()) return std::nullopt;
    return entry->path;
}

// Returns the child's pid as soon as it has started, without waiting for it to end. Each failure
// shows its message here and gives nullopt.
std::optional<pid_t> runMake(const std::filesystem::path& profile) {
    const settings::PrivateProfile file(profile);
    const std::string folder = file.getString("TOOL", "MAKE_DIR");
    const std::string commandLine = file.getString("TOOL", "MAKE_ARG");
    // Nothing set yet: the message says what to set and where, not an
    // empty name.
    if (folder.empty()) {
        ERR_DispErrMsg(kErrPathNotFound, kNoMakeFolder);
        return std::nullopt;
    }
    if (!isFolder(folder)) {
        ERR_DispErrMsg(kErrPathNotFound, folder.c_str());
        return std::nullopt;
    }
    std::vector<std::string> words = idelink::splitWords(commandLine);
    if (words.empty()) {
        ERR_DispErrMsg(kErrFileNotFound, kNoMakeCommand);
        return std::nullopt;
    }
    std::vector<char*> argv;
    // The pointers lead into words, which must stay unchanged until the spawn; the closing null
    // ends the list.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the child changes folder: the debugger's own stays as it is.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    // The error is the return value, not errno. The folder change runs in the child before the
    // program starts, so a relative program path containing a slash counts from the Make folder.
    const int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // Destroyed before the switch, so that every outcome frees the actions.
    posix_spawn_file_actions_destroy(&actions);
    switch (error) {
    case 0: return pid;
    case ENOENT: ERR_DispErrMsg(kErrFileNotFound, commandLine.c_str()); break;
    case ENOMEM:
    case EAGAIN: ERR_DispErrMsg(kErrNoMemory); break;
    default: ERR_DispErrMsg(kErrCannotExecute); break;
    }
    return std::nullopt;
}

}  // namespace qel::host::lists
