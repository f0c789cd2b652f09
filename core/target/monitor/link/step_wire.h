// The protocol's side of bringing the link in step.
#pragma once

#include <cstddef>
#include <optional>

#include "core/target/error_state.h"
#include "core/target/monitor/link/link_step.h"
#include "core/target/monitor/link/monitor_protocol.h"

namespace qel::core::monitor {

// What bringing the link in step needs: the mark goes as a block of its
// own, and what arrives is read within one time-out from it, moved on only
// as a reply's deadline is (the rest of a long reply over a slow link comes
// whole; noise does not hold the wait), and bounded in length.
class MonitorProtocol::StepWire final : public LinkStep::Wire {
public:
    explicit StepWire(MonitorProtocol& protocol) : protocol_(protocol) {
        protocol_.startReplyDeadline();
        protocol_.replyOpened_ = true;
    }
    bool sendMark() override {
        static constexpr char kMark[] = {' ', '!'};
        markFailed_ = !protocol_.sendRaw(kMark);
        return !markFailed_;
    }
    bool markFailed() const { return markFailed_; }
    std::optional<char> nextArrived() override {
        if (read_ == kMostOwed) {
            errorState().setError(kErrTimeOut);
            return std::nullopt;
        }
        ++read_;
        return protocol_.readArrivedChar();
    }
    bool flooded() const override { return read_ == kMostOwed; }
    bool moreArrived() const override { return protocol_.arrivedUnread(); }

private:
    MonitorProtocol& protocol_;
    std::size_t read_ = 0;
    bool markFailed_ = false;
};

}  // namespace qel::core::monitor
