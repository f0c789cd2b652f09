// The serial link (kind 1): a tty with fixed line settings (8 data bits, no
// parity, two stop bits, XON/XOFF, raw), kept off other debugger processes by
// the named semaphore "parlexDLL_SERIAL_Semaphore".
#pragma once

#include "platform/ipc/named_semaphore.h"
#include "transport/serial/line_errors.h"
#include "transport/transport.h"
#include "platform/system/unique_fd.h"

#include <optional>
#include <string>

namespace qel::transport {

inline constexpr const char* kSerialSemaphoreName = "parlexDLL_SERIAL_Semaphore";

class SerialTransport final : public Transport {
public:
    SerialTransport();
    ~SerialTransport() override;

    // number: the baud rate divided by 10 (120 ... 11520).
    int Open(int kind, const char* text, int number) override;
    int Close() override;
    int Send(const char* data, int length) override;
    int Receive(char* buffer, int length) override;
    int Poll(int* pending) override;
    int SetTimeOut(int seconds) override;

private:
    // Present only while a port is open.
    struct Port {
        system::UniqueFd fd;
        std::string name;  // as the caller gave it
        int baud = 9600;
    };

    bool configure(int fd, int baud) const;
    int failOverrunOr(int otherError);

    // semaphore_: keeps other processes off the serial link while a port is
    // open; empty when it could not be created (every open then fails).
    std::optional<qel::ipc::NamedSemaphore> semaphore_;
    std::optional<Port> port_;
    LineErrorCounter lineErrors_;
};

}  // namespace qel::transport
