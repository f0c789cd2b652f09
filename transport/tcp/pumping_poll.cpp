#include "transport/tcp/pumping_poll.h"

#include "platform/window/message_pump.h"
#include "platform/window/target_turn.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>

namespace qel::transport {
namespace {

// Most answers come within the first look, which costs no pump pass; after
// it the pump runs between looks this long.
constexpr int kFirstLookMs = 2;
constexpr int kSliceMs = 5;

}  // namespace

int pollPumping(int fd, short events, const Deadline& deadline) {
    int slice = kFirstLookMs;
    for (;;) {
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, std::min(slice, deadline.pollMilliseconds()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready != 0 || deadline.passed()) return ready;
        qel::win::messagePump().pumpPending();
        // A STOP given to a wait that may end on one: as if nothing came.
        if (qel::win::stopEndsLinkWait()) return 0;
        slice = kSliceMs;
    }
}

}  // namespace qel::transport
