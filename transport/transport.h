// One link to the target. The library keeps at most one open object of a
// concrete class per kind of link; the virtual operations are declared in the
// order every link class shares. All of them return 1 for success and 0 for
// failure, leaving the reason in lastError().
#pragma once

#include <chrono>
#include <cstdint>

namespace qel::transport {

// The time-out, in milliseconds, a link starts with until it is set.
inline constexpr std::int32_t kInitialTimeOutMs = 4000;

class Transport {
public:
    virtual ~Transport();

    virtual int Open(int kind, const char* text, int number);
    virtual int Close();
    virtual int Send(const char* data, int length);
    virtual int Receive(char* buffer, int length);
    // Sets *pending to 1 when received data is waiting, else 0.
    virtual int Poll(int* pending);
    virtual int SetTimeOut(int seconds);
    virtual int Lock();
    virtual int UnLock();

    std::int32_t timeOut() const { return timeOut_; }
    std::int32_t lastReceiveSize() const { return lastReceiveSize_; }
    std::int32_t openKind() const { return openKind_; }
    std::int32_t lastError() const { return lastError_; }
    void setLastError(std::int32_t error) { lastError_ = error; }

    // Sets the time-out directly in milliseconds, below the whole seconds the
    // interface offers; the links that count in milliseconds honour it.
    void setTimeOutMilliseconds(std::chrono::milliseconds timeOut);

protected:
    Transport() = default;
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // Records the error and gives the failure result.
    int fail(std::int32_t error) {
        lastError_ = error;
        return 0;
    }
    // Each second as long as the library's second (which tests shorten).
    static std::int32_t secondsToMilliseconds(int seconds);

    // Semantics of the fields:
    // timeOut_: in the class's own unit; milliseconds for every link built here.
    std::int32_t timeOut_ = 0;
    // lastReceiveSize_: bytes the last receive delivered, also when it fell
    // short (-1 after a TCP receive error).
    std::int32_t lastReceiveSize_ = 0;
    // openKind_: the kind the object was opened with, 0 until an open succeeds.
    std::int32_t openKind_ = 0;
    // lastError_: 0 until a failure; every failing operation replaces it.
    std::int32_t lastError_ = 0;
};

}  // namespace qel::transport
