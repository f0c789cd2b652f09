// The state the library keeps once per process: the open link, the library
// error and the stored time-out, with the behaviour of the COM_ functions.
#pragma once

#include "transport/transport.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace qel::transport {

class TransportLibrary {
public:
    static constexpr int kDefaultTimeOutSeconds = 4;
    static constexpr int kMinimumTimeOutSeconds = 4;

    int open(int kind, const char* text, int number);
    int close();
    int setTimeOut(int seconds);
    int send(const char* data, int length);
    int receive(char* buffer, int length);
    int poll(int* pending);
    int dataSize(int* count);
    std::int32_t lastError() const;
    int isOpen(int* kind);
    int lock();
    int unlock();

    // The open link, for those inside the library that need the object.
    Transport* openTransport() const { return open_.get(); }

    // Lets tests run the link's waits quickly: each second of a time-out set
    // through the interface then lasts this long. Programs never change it.
    void setSecondLength(std::chrono::milliseconds length) { secondLength_ = length; }
    std::chrono::milliseconds secondLength() const { return secondLength_; }

private:
    int withoutLink();
    // The answer to a call begun below other target work: 0, kTargetBusy.
    int refusedBelowWork();
    int applyTimeOut(int seconds);
    int dropAfterFailure();

    // open_: the one open link, or none.
    std::unique_ptr<Transport> open_;
    // libraryError_: set only when no object exists to carry an error
    // (failed open, close, calls without a link); never reset.
    std::int32_t libraryError_ = 0;
    // storedTimeOut_: seconds, given to every link at open.
    int storedTimeOut_ = kDefaultTimeOutSeconds;
    std::chrono::milliseconds secondLength_{std::chrono::seconds(1)};
};

TransportLibrary& transportLibrary();

}  // namespace qel::transport
