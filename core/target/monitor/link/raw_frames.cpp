/*
 * Cuts what a client sends into commands, handing each out at its ")" without the brackets. A
 * command with binary data is handed out as soon as its two-character code is in, and nothing more
 * is followed until reset(), since brackets in the data would look like frames.
 */
#include "core/target/monitor/link/raw_frames.h"

#include "core/target/monitor/commands/monitor_command_codes.h"
#include "core/target/monitor/link/monitor_protocol.h"

#include <cstdint>

namespace qel::core::monitor {
namespace {

// Needs at least two characters; take() calls it at exactly two.
bool carriesBinaryData(const std::string& command) {
    const auto c = static_cast<std::uint16_t>((static_cast<unsigned char>(command[0]) << 8) |
                                              static_cast<unsigned char>(command[1]));
    return c == code::kProgramDownload || c == code::kMonitorDownload || c == code::kCoverageWrite;
}

}  // namespace

std::optional<std::string> RawFrames::take(char c) {
    if (stage_ == Stage::Unfollowed) return std::nullopt;
    // A bare "!" ends a frame held in part; a "(" begins a new one.
    if (c == '!') {
        stage_ = Stage::Outside;
        return std::nullopt;
    }
    if (c == '(') {
        stage_ = Stage::InFrame;
        command_.clear();
        return std::nullopt;
    }
    if (stage_ != Stage::InFrame) return std::nullopt;
    if (c == ')') {
        stage_ = Stage::Outside;
        // One longer than any command is refused by a text reply.
        std::string done = std::move(command_);
        command_.clear();
        // The stored text stops growing at kCommandSize, so reaching that size means too long; the
        // empty command returned gets a text shape from replyShapeOf().
        if (done.size() >= MonitorProtocol::kCommandSize) done.clear();
        return done;
    }
    if (command_.size() < MonitorProtocol::kCommandSize) command_.push_back(c);
    if (command_.size() == 2 && carriesBinaryData(command_)) {
        stage_ = Stage::Unfollowed;
        return command_;
    }
    return std::nullopt;
}

void RawFrames::reset() {
    stage_ = Stage::Outside;
    command_.clear();
}

}  // namespace qel::core::monitor
