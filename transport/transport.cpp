/*
 * Base behaviour of a link: operations a class does not override fail without recording an error,
 * except the lock pair, which succeeds so that links without a lock need no code for it.
 */
#include "transport/transport.h"

#include "transport/transport_library.h"

#include <algorithm>
#include <limits>

namespace qel::transport {

Transport::~Transport() = default;

int Transport::Open(int, const char*, int) { return 0; }
int Transport::Close() { return 0; }
int Transport::Send(const char*, int) { return 0; }
int Transport::Receive(char*, int) { return 0; }
int Transport::Poll(int*) { return 0; }
int Transport::SetTimeOut(int) { return 0; }
int Transport::Lock() { return 1; }
int Transport::UnLock() { return 1; }

void Transport::setTimeOutMilliseconds(std::chrono::milliseconds timeOut) {
    timeOut_ = static_cast<std::int32_t>(
        std::clamp<std::chrono::milliseconds::rep>(timeOut.count(), 0,
                                                   std::numeric_limits<std::int32_t>::max()));
}

std::int32_t Transport::secondsToMilliseconds(int seconds) {
    // Multiplied in 64 bits, then clamped: with a 1000 ms second, 4 gives 4000, 2147484 gives
    // 2147483647 and a negative count gives 0.
    const long long ms = static_cast<long long>(seconds) * transportLibrary().secondLength().count();
    return static_cast<std::int32_t>(
        std::clamp<long long>(ms, 0, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace qel::transport
