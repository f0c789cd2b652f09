// The TCP link (kind 3 unless the text names the simulator): one IPv4
// connection with no-delay to a target given by dotted address or host name.
#pragma once

#include "transport/transport.h"
#include "platform/system/spin_before_sleep.h"
#include "platform/system/unique_fd.h"

namespace qel::transport {

class TcpTransport final : public Transport {
public:
    TcpTransport();
    ~TcpTransport() override;

    // text: dotted IPv4 address or host name; number: the TCP port.
    int Open(int kind, const char* text, int number) override;
    int Close() override;
    // Sends the whole block or fails with 16013 once the time-out has passed.
    int Send(const char* data, int length) override;
    // One receive of what arrives first, up to length bytes.
    int Receive(char* buffer, int length) override;
    int Poll(int* pending) override;
    int SetTimeOut(int seconds) override;

private:
    bool applyTimeOut();

    // socket_: the connection, non-blocking; none while closed.
    system::UniqueFd socket_;
    // A reply looked for before its wait sleeps.
    system::SpinBeforeSleep replySpin_;
};

}  // namespace qel::transport
