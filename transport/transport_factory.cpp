/*
 * Maps a link kind to a new, still unopened transport object, or to an error with no object. Kind
 * 3 is decided by the text, and the parallel kinds by whether a driver device is served at the
 * moment of the call. The caller sets the time-out and opens the result.
 */
#include "transport/transport_factory.h"

#include "transport/serial/serial_transport.h"
#include "transport/sim/sim_transport.h"
#include "transport/tcp/tcp_transport.h"
#include "transport/udp/lan_transport.h"
#include "transport/usb/usb_transport.h"
#include "transport/parallel/lpt_driver_transport.h"
#include "transport/parallel/lpt_port_transport.h"
#include "transport/card/card_registers.h"
#include "transport/card/para_card_transport.h"
#include "transport/card/para_port_transport.h"
#include "transport/chain/dc_transport.h"
#include "transport/chain/dsp_transport.h"
#include "transport/parallel/lpt_port.h"
#include "platform/device/device_socket_path.h"
#include "transport/transport_error.h"
#include "transport/transport_kind.h"

#include <strings.h>

namespace qel::transport {
namespace {

// Only the first three characters count, so "simple" matches as well as "SIMA"; null text does not
// match and goes to TCP.
bool namesSimulator(const char* text) { return text && strncasecmp(text, "sim", 3) == 0; }

}  // namespace

MadeTransport makeTransport(int k, const char* text, int number) {
    if (k == kind::kSerial) return {std::make_unique<SerialTransport>()};
    if (k == kind::kLanEmulator) return {std::make_unique<LanTransport>()};
    if (k == kind::kUsb) return {std::make_unique<UsbTransport>()};
    if (k == kind::kTcpOrSimulator) {
        if (namesSimulator(text)) return {std::make_unique<SimTransport>()};
        return {std::make_unique<TcpTransport>()};
    }
    // The upper bound is exclusive: kinds 4 and 5 are taken here, 6 to 10 below.
    if (k >= kind::kParallelCardFirst && k < kind::kParallelPortFirst) {
        if (device::deviceServed(card::kDriverDevice)) return {std::make_unique<ParaCardTransport>()};
        return {std::make_unique<ParaPortTransport>()};
    }
    if (k >= kind::kParallelPortFirst && k <= kind::kParallelPortLast) {
        const auto base = lpt::portBase(number);
        // The base is tested first because the device name is derived from it; a number without a
        // base takes the driver class.
        if (!base || device::deviceServed(lpt::driverDeviceName(*base))) return {std::make_unique<LptDriverTransport>()};
        return {std::make_unique<LptPortTransport>()};
    }
    if (k >= kind::kMultiEmulatorFirst && k <= kind::kMultiEmulatorLast) return {std::make_unique<DcTransport>()};
    if (k >= kind::kDspFirst && k <= kind::kDspLast) return {std::make_unique<DspTransport>()};
    // Kind 16 ends here too, in the gap between the ranges 12 to 15 and 17 to 21.
    return {nullptr, error::kBadParameter};
}

}  // namespace qel::transport
