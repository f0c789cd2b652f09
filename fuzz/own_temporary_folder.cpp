#include "fuzz/own_temporary_folder.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace qel::fuzz {
namespace {

volatile std::sig_atomic_t runner = 0;

// A request to stop is the child's to answer: it may want to say what it
// found first. SIGUSR1 and SIGUSR2 are the fuzzing engine's own request to
// stop after the current input.
constexpr int kPassedOn[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2};

void passOn(int signal) {
    if (runner > 0) ::kill(static_cast<pid_t>(runner), signal);
}

std::filesystem::path sharedFolder() {
    if (const char* dir = std::getenv("TMPDIR"); dir && *dir) {
        std::error_code error;
        if (std::filesystem::is_directory(dir, error)) return dir;
    }
    return "/tmp";
}

[[noreturn]] void endAs(int status) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        // The child left whatever core there was to leave.
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        std::signal(signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(signal);
    }
    std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : EXIT_FAILURE);
}

}  // namespace

void runInOwnTemporaryFolder() {
    std::string folder = (sharedFolder() / "qelvar-fuzz-run-XXXXXX").string();
    if (!::mkdtemp(folder.data())) return;
    // A caller that ignores SIGCHLD, as an exec passes it on, would have the
    // child reaped unseen and leave the parent no status to end with.
    std::signal(SIGCHLD, SIG_DFL);
    // A request to stop that comes before the parent passes them on waits:
    // else it would end the parent alone and orphan the child.
    sigset_t stops;
    sigset_t before;
    sigemptyset(&stops);
    for (const int signal : kPassedOn) sigaddset(&stops, signal);
    ::sigprocmask(SIG_BLOCK, &stops, &before);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        ::rmdir(folder.c_str());
        return;
    }
    if (child == 0) {
        // A parent killed outright passes nothing on: the child ends with it.
        // A parent that died before this was set is already gone.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) std::_Exit(EXIT_FAILURE);
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        ::setenv("TMPDIR", folder.c_str(), 1);
        return;
    }
    runner = child;
    struct sigaction pass {};
    pass.sa_handler = passOn;
    sigemptyset(&pass.sa_mask);
    pass.sa_flags = SA_RESTART;
    for (const int signal : kPassedOn) ::sigaction(signal, &pass, nullptr);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno == EINTR) continue;
        status = W_EXITCODE(EXIT_FAILURE, 0);
        break;
    }
    // Its number may be another process's now.
    runner = 0;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    endAs(status);
}

}  // namespace qel::fuzz
