// Every test process names its semaphores, shared memory and device sockets
// under a scope of its own, so tests that ctest runs side by side never take
// each other's serial port or simulator link. Processes the test starts
// inherit the scope and so still meet it. A scope set from outside is kept.
#include "platform/ipc/ipc_name.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

const bool kScoped = [] {
    const std::string scope = "test" + std::to_string(static_cast<long>(::getpid()));
    return ::setenv(qel::ipc::kScopeVariable, scope.c_str(), 0) == 0;
}();

}  // namespace
