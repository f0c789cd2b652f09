// The USB link (kind 11): the monitor's USB device, reached through its
// driver's control requests: a pipe selection before every transfer, bulk
// writes of at most 4096 bytes, bulk reads of up to 1024 bytes kept in a
// buffer that the receives drain, and vendor requests for the open and close
// notifications and the data-waiting question.
#pragma once

#include "platform/device/device_driver.h"
#include "transport/pumping_wait.h"
#include "transport/transport.h"

#include <cstdint>
#include <vector>

namespace qel::transport {

class UsbTransport final : public Transport {
public:
    UsbTransport();
    ~UsbTransport() override;

    // kind must be 11; the text is not used; a non-zero number asks for the
    // open and close notifications.
    int Open(int kind, const char* text, int number) override;
    int Close() override;
    int Send(const char* data, int length) override;
    int Receive(char* buffer, int length) override;
    int Poll(int* pending) override;
    // The device's requests wait at most this long.
    int SetTimeOut(int seconds) override;

private:
    bool selectPipe(std::uint32_t pipe);
    // The reply of a vendor request when it is at least `size` bytes long.
    std::optional<std::vector<std::uint8_t>> vendor(std::uint8_t request, std::uint16_t value, std::uint32_t size);

    // Semantics of the fields:
    // device_: open while the link is.
    device::DeviceDriver device_{pollDevicePumping};
    // notify_: the open was asked for the notifications, so the close sends one too.
    bool notify_ = false;
    // buffer_, bufferAt_: the last bulk read and how much of it the receives
    //   took; emptied by every send.
    std::vector<std::uint8_t> buffer_;
    std::size_t bufferAt_ = 0;
};

}  // namespace qel::transport
