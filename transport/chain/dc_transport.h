// The multi-emulator control link (kinds 12 to 15): up to four emulators
// chained on one parallel port, each used by one process at a time (the
// semaphores "parlexDLL_DC_CTRL_ICE0" to "...ICE3", held from open to close),
// the port itself taken in turns under "parlexDLL_DC_CTRL_Semaphore" from
// Lock to UnLock. A lock selects the process's emulator on the chain.
#pragma once

#include "platform/device/device_driver.h"
#include "platform/ipc/named_semaphore.h"
#include "transport/chain/chain_link.h"
#include "transport/pumping_wait.h"
#include "transport/transport.h"

#include <array>
#include <optional>

namespace qel::transport {

inline constexpr const char* kDcControlSemaphoreName = "parlexDLL_DC_CTRL_Semaphore";
inline constexpr int kChainEmulators = 4;

class DcTransport final : public Transport {
public:
    DcTransport();
    ~DcTransport() override;

    // kind 12 EPP, 13 ECP, 14 byte, 15 nibble; text: the emulator index 0 to
    // 3 as an integer in the pointer's place, never read through; number: the
    // port base.
    int Open(int kind, const char* text, int number) override;
    // Ends the turn when locked; frees device and semaphores even when that fails.
    int Close() override;
    int Send(const char* data, int length) override;
    int Receive(char* buffer, int length) override;
    int Poll(int* pending) override;
    int SetTimeOut(int seconds) override;
    int Lock() override;
    int UnLock() override;

    bool locked() const { return locked_; }

private:
    // Takes the port for this emulator: ends another's turn, selects this one.
    bool takeTurn();
    struct Chain {
        std::int32_t count = 0;
        std::int32_t selected = -1;
    };
    std::optional<Chain> queryChain();

    // Semantics of the fields:
    // control_: the port's turn, held while locked_.
    std::optional<ipc::NamedSemaphore> control_;
    bool locked_ = false;
    // emulators_: one per chain position; the one of index_ is held while open.
    std::array<std::optional<ipc::NamedSemaphore>, kChainEmulators> emulators_;
    int index_ = -1;
    device::DeviceDriver device_{pollDevicePumping};
    chain::ModeCode mode_ = chain::ModeCode::Nibble;
};

}  // namespace qel::transport
