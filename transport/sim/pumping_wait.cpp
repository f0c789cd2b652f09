#include "transport/sim/pumping_wait.h"

#include "platform/window/message_pump.h"
#include "platform/window/target_turn.h"

#include <algorithm>
#include <thread>

namespace qel::transport {
namespace {

using namespace std::chrono_literals;

// How long a wait sleeps between looks; short enough that windows stay
// responsive, long enough not to spin.
constexpr auto kSlice = 5ms;
constexpr auto kFirstPause = std::chrono::microseconds(100);

}  // namespace

bool waitPumping(const Deadline& deadline, const std::function<bool()>& done) {
    auto pause = std::chrono::duration_cast<std::chrono::microseconds>(kFirstPause);
    for (;;) {
        if (done()) return true;
        if (deadline.passed()) return false;
        qel::win::messagePump().pumpPending();
        // A STOP given to a wait that may end on one: as if nothing came.
        if (qel::win::stopEndsLinkWait()) return false;
        std::this_thread::sleep_for(std::min<std::chrono::microseconds>(pause, deadline.left()));
        pause = std::min<std::chrono::microseconds>(pause * 2, kSlice);
    }
}

bool waitEventPumping(qel::ipc::NamedEvent& event, const Deadline& deadline,
                      const std::function<bool()>& done) {
    for (;;) {
        if (done()) return true;
        if (deadline.passed()) return false;
        qel::win::messagePump().pumpPending();
        if (qel::win::stopEndsLinkWait()) return false;
        event.wait(std::min<std::chrono::milliseconds>(kSlice, deadline.left()));
    }
}

}  // namespace qel::transport
