// Every test process names its semaphores, shared memory and device sockets
// under a scope of its own, so tests that ctest runs side by side never take
// each other's serial port or simulator link. Processes the test starts
// inherit the scope and so still meet it. A scope set from outside is kept.
//
// A scope of the process's own (this one, or one a test takes instead with
// the process's number in it) is never met again once the process has
// ended, so an object it leaves in /dev/shm stays there for good, one more
// with every run: the program fails at its end when any is left, naming
// each, and removes them.
#include "platform/ipc/ipc_name.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace {

std::string ownScope() { return "test" + std::to_string(static_cast<long>(::getpid())); }

const bool kScoped = [] { return ::setenv(qel::ipc::kScopeVariable, ownScope().c_str(), 0) == 0; }();

pid_t watchedBy = -1;

// True for a name under a scope of this process's own: the one taken here
// or one a test takes instead, a word followed by this process's number
// ("qelvar.<uid>.work<pid>.sem.NAME"), as ipcScopePrefix() names them (such
// a scope needs no escapes) without linking its library into every test.
bool ofOwnScope(std::string_view name) {
    const std::string user = "qelvar." + std::to_string(static_cast<unsigned long>(::geteuid())) + ".";
    if (!name.starts_with(user)) return false;
    name.remove_prefix(user.size());
    const std::size_t word = name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-");
    if (word == 0 || word == std::string_view::npos) return false;
    name.remove_prefix(word);
    return name.starts_with(std::to_string(static_cast<long>(::getpid())) + ".");
}

std::set<std::string> scopeObjects() {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
        std::string name = entry.path().filename().string();
        if (ofOwnScope(name)) names.insert(std::move(name));
    }
    return names;
}

// Left by an earlier process that had this process's number: not ours.
std::set<std::string>& foundAtStart() {
    static std::set<std::string> names;
    return names;
}

void failOnLeftovers() {
    // A child forked by a test ends while its parent still uses the scope.
    if (::getpid() != watchedBy) return;
    bool left = false;
    for (const auto& name : scopeObjects()) {
        if (foundAtStart().contains(name)) continue;
        std::fprintf(stderr, "this test program left /dev/shm/%s behind\n", name.c_str());
        ::shm_unlink(("/" + name).c_str());
        left = true;
    }
    if (!left) return;
    std::fflush(stderr);
    ::_exit(1);
}

// Only a scope taken here is this process's alone; one set from outside may
// be shared with processes still running.
const bool kWatched = [] {
    const char* scope = std::getenv(qel::ipc::kScopeVariable);
    if (!kScoped || !scope || scope != ownScope()) return false;
    watchedBy = ::getpid();
    foundAtStart() = scopeObjects();
    return std::atexit(&failOnLeftovers) == 0;
}();

}  // namespace
