// The protocol's side of proving the link in step.
#pragma once

#include <cstddef>
#include <optional>

#include "core/target/error_state.h"
#include "core/target/monitor/link/link_step.h"
#include "core/target/monitor/link/monitor_protocol.h"

namespace qel::core::monitor {

// What proving the link needs: the probe goes as a block of its own, and
// what arrives is read within one time-out from it, moved on only as a
// reply's deadline is, within the call's own bound, and bounded in length.
class MonitorProtocol::StepWire final : public LinkStep::Wire {
public:
    explicit StepWire(MonitorProtocol& protocol) : protocol_(protocol) {
        protocol_.startReplyDeadline();
        protocol_.replyOpened_ = true;
        protocol_.probing_ = true;
    }
    ~StepWire() { protocol_.probing_ = false; }
    StepWire(const StepWire&) = delete;
    StepWire& operator=(const StepWire&) = delete;
    bool sendProbe(std::span<const char> block) override {
        sendFailed_ = !protocol_.sendRaw(block);
        return !sendFailed_;
    }
    bool sendFailed() const { return sendFailed_; }
    std::optional<char> nextArrived() override {
        if (read_ == kMostOwed) {
            errorState().setError(kErrTimeOut);
            return std::nullopt;
        }
        ++read_;
        return protocol_.readArrivedChar();
    }
    bool flooded() const override { return read_ == kMostOwed; }

private:
    MonitorProtocol& protocol_;
    std::size_t read_ = 0;
    bool sendFailed_ = false;
};

}  // namespace qel::core::monitor
