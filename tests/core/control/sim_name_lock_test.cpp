// The lock a test holds over its simulator name: test programs that ctest
// runs side by side, each in an IPC scope of its own, never wait for each
// other's conversations (one that waits out a stalled link's time-outs
// held the others for minutes); programs sharing a scope take turns.
#include "platform/ipc/ipc_name.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/sim_name_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <ostream>
#include <optional>
#include <string>
#include <thread>

namespace qel::test {
namespace {

using namespace std::chrono_literals;

struct Sharing {
    const char* name;
    const char* holderScope;
    const char* waiterScope;
    bool waits;
};

void PrintTo(const Sharing& sharing, std::ostream* out) { *out << sharing.name; }

class SimNameLockTest : public ::testing::TestWithParam<Sharing> {};

TEST_P(SimNameLockTest, ALockOfTheSameNameWaitsOnlyWithinOneScope) {
    const Sharing& sharing = GetParam();
    // Scopes of this process's own, whoever else runs this test beside it.
    const std::string own = std::to_string(::getpid());
    const std::string holderScope = sharing.holderScope + own;
    const std::string waiterScope = sharing.waiterScope + own;
    ScopedEnvironment scope(ipc::kScopeVariable, holderScope.c_str());
    std::optional<SimNameLock> held;
    held.emplace("SIMB");

    ::setenv(ipc::kScopeVariable, waiterScope.c_str(), 1);
    std::promise<void> taken;
    std::future<void> takenSign = taken.get_future();
    std::thread waiter([&taken] {
        const SimNameLock lock("SIMB");
        taken.set_value();
    });
    if (sharing.waits) {
        // What is checked here must wait: a short look suffices, as load can
        // only make a lock taken by mistake come later.
        EXPECT_EQ(takenSign.wait_for(200ms), std::future_status::timeout)
            << "the lock was taken while another holder of its scope held it";
        held.reset();
        EXPECT_EQ(takenSign.wait_for(10s), std::future_status::ready)
            << "the lock was never taken after its holder let go of it";
    } else {
        EXPECT_EQ(takenSign.wait_for(10s), std::future_status::ready)
            << "the lock of scope " << waiterScope << " waited for the holder of scope " << holderScope;
        held.reset();
    }
    waiter.join();
}

const Sharing kSharings[] = {
    {"TwoScopes", "lock-holder-", "lock-waiter-", false},
    {"OneScope", "lock-holder-", "lock-holder-", true},
};

INSTANTIATE_TEST_SUITE_P(Sharings, SimNameLockTest, ::testing::ValuesIn(kSharings),
                         [](const ::testing::TestParamInfo<Sharing>& info) { return info.param.name; });

}  // namespace
}  // namespace qel::test
