/*
 * Runs a desktop session in a child process and turns the way it ended into one integer. The
 * parent spells the play and the four paths as words and starts its own executable again with
 * them; the child recognises those words, parses them back and runs the session. Spawning, waiting
 * and killing lie in one function that takes any argument list, so other programs can be run the
 * same way. Both sides rely on the same words in the same positions.
 */
#include "tests/host/gui/desktop_session_child.h"

#include "tests/host/gui/planted_settings_reads.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace qel::host::test {
namespace {

constexpr const char* kSessionCommand = "--desktop-session";

// The reverse lies in runSessionCommand, so a new play needs an entry in both; without a case here
// it is sent as "open".
const char* playWord(SessionPlay play) {
    switch (play) {
    case SessionPlay::OpenAll: return "open";
    case SessionPlay::Restore: return "restore";
    case SessionPlay::PressControls: return "press";
    case SessionPlay::OpenFew: return "few";
    case SessionPlay::LoadModuleDialog: return "load-dialog";
    case SessionPlay::RestoreAndUse: return "restore-use";
    }
    return "open";
}

// The inherited environment with the child's own entries put over it.
std::vector<std::string> childEnvironment(const std::vector<std::string>& own) {
    std::vector<std::string> all;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        // The name keeps its "=", so an own entry HOME=/tmp/a replaces HOME=/root but leaves
        // HOMEPAGE=x alone.
        const auto name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const std::string& mine : own) replaced = replaced || std::string_view(mine).starts_with(name);
        if (!replaced) all.emplace_back(text);
    }
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

// The pointers lead into the strings themselves, so words must stay alive and unchanged until the
// spawn call has returned. The null at the end marks where argv or envp stops.
std::vector<char*> pointers(std::vector<std::string>& words) {
    std::vector<char*> list;
    for (auto& word : words) list.push_back(word.data());
    list.push_back(nullptr);
    return list;
}

}  // namespace

std::vector<std::string> sessionArguments(SessionPlay play, const SessionFiles& files) {
    return {kSessionCommand,
            playWord(play),
            files.settings.string(),
            files.program.string(),
            files.report.string(),
            files.screenshot.string()};
}

// Seven counts the program's name, the command word, the play and four paths.
bool isSessionCommand(int argc, char** argv) { return argc == 7 && std::strcmp(argv[1], kSessionCommand) == 0; }

// Reads argv[2] to argv[6] unchecked, so isSessionCommand must have accepted the arguments first.
// An unknown play word leaves Restore.
int runSessionCommand(char** argv) {
    SessionPlay play = SessionPlay::Restore;
    if (std::strcmp(argv[2], "open") == 0) play = SessionPlay::OpenAll;
    if (std::strcmp(argv[2], "press") == 0) play = SessionPlay::PressControls;
    if (std::strcmp(argv[2], "few") == 0) play = SessionPlay::OpenFew;
    if (std::strcmp(argv[2], "load-dialog") == 0) play = SessionPlay::LoadModuleDialog;
    if (std::strcmp(argv[2], "restore-use") == 0) play = SessionPlay::RestoreAndUse;
    // These reads use the settings file of the coming session and run before it starts. A variable
    // that is set but empty counts as unset.
    if (const char* planted = std::getenv(kPlantedReadsVariable); planted && *planted) {
        const std::filesystem::path settings = std::filesystem::path(argv[3]) / "qelvar.ini";
        readInEveryPlantedShape(settings);
        readPlantedFaults(settings);
        armPlantedLaterReads(settings);
    }
    return runDesktopSession(play, {argv[3], argv[4], argv[5], argv[6]});
}

int runSessionChild(const SessionChild& child) {
    // If the executable was replaced while it runs, Linux adds " (deleted)" to this link's target,
    // and the spawn then fails for want of such a file.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> words{self};
    for (std::string& word : sessionArguments(child.play, child.files)) words.push_back(std::move(word));
    return runChildProgram(words, child);
}

int runChildProgram(std::vector<std::string> words, const SessionChild& child, const std::filesystem::path& input) {
    std::vector<std::string> environment = childEnvironment(child.environment);
    std::vector<char*> argv = pointers(words);
    std::vector<char*> envp = pointers(environment);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    // File actions run in the order they are added, so relative input and output paths below are
    // resolved in the working folder.
    if (!child.workingFolder.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, child.workingFolder.c_str());
    if (!input.empty()) ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    if (!child.output.empty()) {
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, child.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    // A group of its own: a child that hangs is ended with whatever it started.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    // The first word must be a path, as posix_spawn does not search PATH.
    const int spawned = ::posix_spawn(&pid, words.front().c_str(), &actions, &attributes, argv.data(), envp.data());
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return kSessionNotStarted;
    const auto deadline = std::chrono::steady_clock::now() + child.limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        // The negative pid kills the whole group, and the blocking wait after it reaps the child
        // so that no zombie stays.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return kSessionHung;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A child ended by SIGSEGV, signal 11, gives 139. Exit statuses are 0 to 255, so they cannot
    // be mistaken for the negative constants.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qel::host::test
