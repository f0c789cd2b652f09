// The protocol's side of proving the link in step.
#pragma once

#include <cstddef>
#include <optional>

#include "core/target/error_state.h"
#include "core/target/monitor/link/link_step.h"
#include "core/target/monitor/link/monitor_protocol.h"

namespace qel::core::monitor {

// What proving the link needs: the probe goes as a block of its own, and
// what arrives is read within one time-out from it, moved on only by a good
// part of a block of what may be a frame owed (noise between frames moves
// nothing), within the call's own bound, and bounded in length.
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
        const auto c = protocol_.readArrivedChar();
        // Binary data travel "(" and ")" unescaped, so this only tells most
        // noise from what may be an owed frame's; a frame whose data hold a
        // ")" moves the deadline later, never sooner.
        if (c && *c == '(') inFrame_ = true;
        if (c && inFrame_) protocol_.cameTowardReply(1);
        if (c && *c == ')') inFrame_ = false;
        return c;
    }
    bool flooded() const override { return read_ == kMostOwed; }

private:
    MonitorProtocol& protocol_;
    std::size_t read_ = 0;
    bool sendFailed_ = false;
    bool inFrame_ = false;
};

}  // namespace qel::core::monitor
