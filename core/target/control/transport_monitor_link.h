// The monitor protocol's link over the transport library's COM_ entry points
// as the frame bound them.
#pragma once

#include "core/target/monitor/link/monitor_link.h"
#include "core/target/transport_binding.h"

namespace qel::core::control {

class TransportMonitorLink final : public monitor::MonitorLink {
public:
    explicit TransportMonitorLink(TransportBinding& binding) : binding_(binding) {}

    bool bound() const { return binding_.complete(); }

    bool isOpen() override;
    bool sendBlock(std::span<const char> data) override;
    bool receiveBlock(std::span<char> buffer) override;
    std::int32_t dataSize() override;
    std::optional<bool> arrived() override;
    std::uint32_t lastError() override;
    bool setTimeOut(std::int32_t seconds) override;
    std::int32_t timeOut() override { return binding_.timeOut(); }

    // The transport kind of the open link; 0 when none is open.
    std::int32_t openKind();
    // Opens a transport kind; false with lastError() set.
    bool open(std::int32_t kind, char* text, std::int32_t number);
    void close();
    // True while a block is being sent or received.
    bool busy() const { return busy_; }
    // Blocks sent since the count was last reset: one per monitor frame.
    std::uint64_t sentBlocks() const { return sentBlocks_; }
    void resetSentBlocks() { sentBlocks_ = 0; }

private:
    const TransportEntryPoints* points() const;

    TransportBinding& binding_;
    bool busy_ = false;
    std::uint64_t sentBlocks_ = 0;
};

}  // namespace qel::core::control
