// The monitor's link through the transport library's COM_ functions, as the
// core frame bound them from the transport's module handle.
#pragma once

#include "core/target/monitor/link/monitor_link.h"
#include "core/target/transport_binding.h"

namespace qel::core::monitor {

class ComLink final : public MonitorLink {
public:
    // The entry points are looked up at each call: the host may bind the
    // transport after the monitor exists.
    explicit ComLink(TransportBinding& binding) : binding_(binding) {}

    bool isOpen() override;
    bool sendBlock(std::span<const char> data) override;
    bool receiveBlock(std::span<char> buffer) override;
    std::int32_t dataSize() override;
    std::optional<bool> arrived() override;
    std::uint32_t lastError() override;
    bool setTimeOut(std::int32_t seconds) override;
    std::int32_t timeOut() override { return binding_.timeOut(); }

private:
    const TransportEntryPoints* bound() const;

    TransportBinding& binding_;
    // Set when a call could not reach the transport at all.
    bool unbound_ = false;
};

}  // namespace qel::core::monitor
