#include "fuzz/own_temporary_folder.h"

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
// found first.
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
    const pid_t child = ::fork();
    if (child < 0) {
        ::rmdir(folder.c_str());
        return;
    }
    if (child == 0) {
        ::setenv("TMPDIR", folder.c_str(), 1);
        return;
    }
    runner = child;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(signal, passOn);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno == EINTR) continue;
        status = W_EXITCODE(EXIT_FAILURE, 0);
        break;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    endAs(status);
}

}  // namespace qel::fuzz
