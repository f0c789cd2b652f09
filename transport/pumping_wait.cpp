#include "transport/pumping_wait.h"

#include "platform/window/message_pump.h"
#include "platform/window/target_turn.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <thread>

namespace qel::transport {
namespace {

using namespace std::chrono_literals;

constexpr auto kFirstLook = 2ms;
// Short enough that windows stay responsive, long enough not to spin.
constexpr auto kSlice = 5ms;
// A loop of looks that cost nothing to wait (a flag in shared memory)
// sleeps this long at first, then twice as long each time up to a slice.
constexpr auto kFirstPause = std::chrono::microseconds(100);

}  // namespace

PumpingWait::PumpingWait(OnStop onStop) : onStop_(onStop), nextPump_(Clock::now() + kFirstLook) {}

bool PumpingWait::serve() {
    const auto now = Clock::now();
    if (now < nextPump_) return true;
    qel::win::messagePump().pumpPending();
    pumped_ = true;
    nextPump_ = Clock::now() + kSlice;
    // A STOP given to a wait that may end on one: as if nothing came.
    return onStop_ == OnStop::GoesOn || !qel::win::stopEndsLinkWait();
}

std::chrono::milliseconds PumpingWait::slice() const { return pumped_ ? kSlice : kFirstLook; }

int pollPumping(int fd, short events, const Deadline& deadline, OnStop onStop) {
    PumpingWait wait(onStop);
    for (;;) {
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, std::min(static_cast<int>(wait.slice().count()), deadline.pollMilliseconds()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready != 0 || deadline.passed()) return ready;
        if (!wait.serve()) return 0;
    }
}

int pollDevicePumping(int fd, short events, std::chrono::milliseconds wait) {
    return pollPumping(fd, events, Deadline{wait}, OnStop::GoesOn);
}

bool waitPumping(const Deadline& deadline, OnStop onStop, const std::function<bool()>& done) {
    PumpingWait wait(onStop);
    auto pause = std::chrono::duration_cast<std::chrono::microseconds>(kFirstPause);
    for (;;) {
        if (done()) return true;
        if (deadline.passed() || !wait.serve()) return false;
        std::this_thread::sleep_for(std::min<std::chrono::microseconds>(pause, deadline.left()));
        pause = std::min<std::chrono::microseconds>(pause * 2, kSlice);
    }
}

bool waitEventPumping(qel::ipc::NamedEvent& event, const Deadline& deadline, OnStop onStop,
                      const std::function<bool()>& done) {
    PumpingWait wait(onStop);
    for (;;) {
        if (done()) return true;
        if (deadline.passed() || !wait.serve()) return false;
        event.wait(std::min<std::chrono::milliseconds>(wait.slice(), deadline.left()));
    }
}

}  // namespace qel::transport
