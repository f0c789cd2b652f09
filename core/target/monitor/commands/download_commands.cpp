/*
 * Sends program and monitor code as download records inside binary frames. The mode argument makes
 * each public method one step of a sequence, so callers must keep the order: begin, records, end,
 * or reset, records, finish for the packed form. In the packed form the class itself opens and
 * closes frames, and carries the fill level of the open one from call to call. Records are cut so
 * that their escaped form stays within the frame limit.
 */
#include "core/target/monitor/commands/download_commands.h"

#include "core/target/monitor/commands/monitor_command_codes.h"

#include <algorithm>

namespace qel::core::monitor {
namespace {

// Counts the bytes that need an escape, each of which takes up one extra character in the frame.
std::uint32_t reservedIn(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint32_t>(std::count_if(bytes.begin(), bytes.end(), isReservedByte));
}

// After a monitor download the monitor restarts; give it time.
constexpr std::uint32_t kMonitorRestartMs = 5000;

}  // namespace

CommandResult DownloadCommands::begin(std::uint16_t command) {
    m_.begin(command);
    const CommandResult state = m_.exchange();
    if (!state.ok()) return state;
    // The frame is opened only once the monitor has accepted the command.
    m_.binary.sendBinAction();
    return kAnsweredOk;
}

CommandResult DownloadCommands::record(std::uint32_t address, std::span<const std::uint8_t> data) {
    m_.binary.putHexData(address, static_cast<std::uint32_t>(data.size()), data.data());
    return kAnsweredOk;
}

CommandResult DownloadCommands::end() {
    m_.binary.sendBinChar('.', nullptr);
    m_.binary.sendBinChar(')', nullptr);
    // The reply after a binary frame is never answered by sending it again.
    return m_.protocol.receiveState();
}

CommandResult DownloadCommands::program(std::uint32_t address, std::span<const std::uint8_t> data,
                                        std::int32_t mode) {
    switch (mode) {
    case kDownloadBegin:
        m_.state[MonitorState::RegistersValid] = 0;
        return begin(code::kProgramDownload);
    case kDownloadRecord:
        return record(address, data);
    case kDownloadEnd:
        return end();
    // Sends nothing; it only forgets any frame still marked as open. It must come before the first
    // packed records, because the counters outlive a download.
    case kPackedReset:
        m_.state[MonitorState::RegistersValid] = 0;
        packedCount_ = 0;
        frameOpen_ = false;
        return kAnsweredOk;
    case kPackedRecords:
        return packed(address, data);
    case kPackedFinish:
        return finishPacked();
    default:
        return kAnsweredOk;
    }
}

CommandResult DownloadCommands::packed(std::uint32_t address, std::span<const std::uint8_t> data) {
    while (!data.empty()) {
        // The comparison guards the unsigned subtraction: a count above the limit gives 0 room
        // rather than wrapping round to a huge value.
        const std::uint32_t room =
            packedCount_ >= kPackedFrameLimit + 1 ? 0 : kPackedFrameLimit - packedCount_;
        // A record costs 12 characters before its first data byte, so with 12 or less left the
        // frame is closed and the loop starts over with an empty one.
        if (room <= kRecordOverhead) {
            if (frameOpen_) {
                const CommandResult state = end();
                if (!state.ok()) return state;
            }
            packedCount_ = 0;
            frameOpen_ = false;
            continue;
        }
        std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(data.size()),
                                                  room - kRecordOverhead);
        std::uint32_t escapes = reservedIn(data.first(n));
        if (n + escapes + kRecordOverhead > room) {
            // Give back bytes from the end of the record until its escaped
            // form fits.
            const std::uint32_t excess = n + escapes + kRecordOverhead - room;
            std::uint32_t k = 0;
            std::uint32_t given = 0;
            // Each byte given back frees one character, or two if it was escaped. With 2031 bytes,
            // 10 of them reserved, and 2043 characters of room the excess is 10: ten plain bytes
            // at the end are given back, but only five if all of those are reserved.
            while (k + given < excess) {
                ++k;
                given = reservedIn(data.subspan(n - k, k));
            }
            n -= k;
            escapes -= given;
        }
        // Happens near the end of a frame: with 13 characters left, a single reserved byte needs
        // 14.
        if (n == 0) {
            packedCount_ = kPackedFrameLimit;  // nothing more fits: end this frame
            continue;
        }
        // Opened only when a record is ready to go in, so a call with empty data starts no frame.
        if (!frameOpen_) {
            const CommandResult state = begin(code::kProgramDownload);
            if (!state.ok()) return state;
            frameOpen_ = true;
        }
        record(address, data.first(n));
        packedCount_ += n + escapes + kRecordOverhead;
        address += n;
        data = data.subspan(n);
    }
    return kAnsweredOk;
}

CommandResult DownloadCommands::finishPacked() {
    if (frameOpen_) {
        const CommandResult state = end();
        packedCount_ = 0;
        frameOpen_ = false;
        if (!state.ok()) return state;
    }
    // An empty download frame tells the monitor the download is complete.
    m_.begin(code::kProgramDownload);
    // Unlike begin(), this takes no reply between the command and the frame; the one that counts
    // is received in end().
    m_.binary.sendBinAction();
    return end();
}

CommandResult DownloadCommands::monitorProgram(std::uint32_t address, std::span<const std::uint8_t> data,
                                               std::int32_t mode) {
    switch (mode) {
    case kDownloadBegin:
        return begin(code::kMonitorDownload);
    case kDownloadRecord:
        return record(address, data);
    case kDownloadEnd: {
        const CommandResult state = end();
        // The wait also follows a failed end, and the state from before it is what the caller
        // gets.
        m_.protocol.waitMsec(kMonitorRestartMs);
        return state;
    }
    default:
        return kAnsweredOk;
    }
}

CommandResult DownloadCommands::monitorBurst(std::uint32_t address, std::span<const std::uint8_t> data,
                                             std::int32_t mode, bool& flushed) {
    switch (mode) {
    case kDownloadBegin:
        // Here begin() is split into two modes: this one only exchanges the command, and
        // kBurstOpenFrame starts the binary frame later.
        m_.begin(code::kMonitorDownload);
        return m_.exchange();
    case kBurstOpenFrame:
        m_.binary.sendBinAction();
        return kAnsweredOk;
    case kBurstEarlyFlush:
        if (data.empty()) return CommandResult::noExchange();
        // Flushes ahead of a record that would bring the buffer to 2046 characters or more: with
        // 1000 pending, 1034 data bytes trigger it and 1033 do not. The record itself is not sent
        // here, hence noExchange.
        if (m_.binary.pending() + data.size() + kRecordOverhead >= 2046) {
            m_.binary.flush();
            flushed = true;
        } else {
            flushed = false;
        }
        return CommandResult::noExchange();
    default:
        return monitorProgram(address, data, mode);
    }
}

}  // namespace qel::core::monitor
