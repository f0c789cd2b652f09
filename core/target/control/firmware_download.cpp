/*
 * Reads a monitor firmware file record by record and sends its data to the target in one of two
 * ways. One gathers adjoining records into blocks and sends each block as a monitor command; the
 * other streams the records through one binary frame that stays open between them. Both start only
 * if checkRunning() agrees, and both need an End record before the lines run out. A file that
 * breaks this rule goes through broken(), which raises the error and ends the frame. The block
 * being gathered lives in members, so one object can carry one transfer at a time.
 */
#include "core/target/control/firmware_download.h"

#include "core/target/control/srecord_line.h"
#include "core/target/control/target_control.h"
#include "core/target/control/target_errors.h"
#include "core/target/error_state.h"
#include "core/target/monitor/link/binary_frames.h"
#include "core/target/monitor/commands/monitor_command_codes.h"

#include <algorithm>

namespace qel::core::control {
namespace {

// Ten seconds, waited only by packed(), after the last frame has been answered.
constexpr std::uint32_t kRestartWaitMs = 10000;

// Extra bytes a record takes in the frame, one for each reserved byte: 16 data bytes with 3
// reserved ones are counted as 19.
std::uint32_t escapedCount(const std::vector<std::uint8_t>& data) {
    return static_cast<std::uint32_t>(std::count_if(data.begin(), data.end(), monitor::isReservedByte));
}

}  // namespace

void FirmwareDownload::abort() {
    // Ends the binary frame so that the monitor is back in text mode.
    auto& binary = t_.monitor().context.binary;
    binary.sendBinChar('!', nullptr);
    binary.flush();
}

// The result is false on every path, so a caller can raise, abort and leave in one return
// statement.
bool FirmwareDownload::broken(const std::string& path) {
    errorState().raise(err::kBrokenMonitorFile, path);
    abort();
    return false;
}

// Sends a block as one or two commands so that neither crosses a 64 KB address boundary. With
// start 0x1FFF0 and length 0x20 the boundary is 0x20000: 0x10 bytes go to 0x1FFF0 and 0x10 to
// 0x20000. One split is enough because a gathered block holds at most kBlockLimit bytes.
bool FirmwareDownload::sendBlock(std::uint32_t start, const std::uint8_t* data, std::uint32_t length) {
    if (length == 0) return true;
    // The sum is made in 64 bits, as 32 would wrap. A block whose last byte is at 0xFFFFFFFF still
    // passes.
    if (std::uint64_t(start) + length - 1 > 0xFFFFFFFFull) return false;
    auto& download = t_.monitor().download;
    const std::uint64_t boundary = (std::uint64_t(start) | 0xFFFF) + 1;
    std::uint32_t first = length;
    if (std::uint64_t(start) + length > boundary) first = static_cast<std::uint32_t>(boundary - start);
    if (!download.monitorProgram(start, {data, first}, monitor::kDownloadRecord).ok()) return false;
    if (first < length &&
        !download.monitorProgram(start + first, {data + first, length - first}, monitor::kDownloadRecord).ok())
        return false;
    return t_.monitor().context.protocol.linkState() != monitor::LinkState::Failed;
}

// Empties the block whether or not the send worked, so a failed block is not sent again. With
// nothing gathered it succeeds without a command.
bool FirmwareDownload::sendPending() {
    const bool ok = sendBlock(blockStart_, block_.data(), static_cast<std::uint32_t>(block_.size()));
    block_.clear();
    blockStarted_ = false;
    return ok;
}

// Appends a record to the block; a record that does not continue where the block ends sends the
// block first and starts a new one at its own address.
bool FirmwareDownload::addToBlock(std::uint32_t address, const std::vector<std::uint8_t>& data) {
    std::size_t at = 0;
    if (blockStarted_ && address != blockStart_ + block_.size()) {
        if (!sendPending()) return false;
    }
    if (!blockStarted_) {
        blockStarted_ = true;
        blockStart_ = address;
    }
    while (at < data.size()) {
        // A full block goes out only when more data follows. With 65530 bytes gathered from
        // 0x1000, a 16-byte record adds 6, the block is sent, and the other 10 start a block at
        // 0x11000.
        if (block_.size() == kBlockLimit) {
            const std::uint32_t next = blockStart_ + kBlockLimit;
            if (!sendPending()) return false;
            blockStarted_ = true;
            blockStart_ = next;
        }
        const std::size_t n = std::min(data.size() - at, kBlockLimit - block_.size());
        block_.insert(block_.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
        at += n;
    }
    return true;
}

bool FirmwareDownload::recordByRecord(std::FILE* file, const std::string& path, DownloadProgress progress) {
    if (!t_.run().checkRunning()) return false;
    if (progress) progress(file);
    auto& download = t_.monitor().download;
    if (!download.monitorProgram(0, {}, monitor::kDownloadBegin).ok()) return false;
    // An earlier run that stopped halfway may have left a block behind.
    block_.clear();
    blockStarted_ = false;
    for (;;) {
        auto line = readRecordLine(file);
        if (progress) progress(file);
        if (!line) return broken(path);
        const SRecordLine record = parseSRecordLine(*line);
        if (record.kind == SRecordLine::Kind::Empty || record.kind == SRecordLine::Kind::Header) continue;
        if (record.kind == SRecordLine::Kind::Data) {
            if (!record.checksumOk) {
                abort();
                return false;
            }
            if (!addToBlock(record.address, record.data)) return false;
            continue;
        }
        if (record.kind != SRecordLine::Kind::End) return broken(path);
        break;
    }
    // The last block is still held here, since addToBlock() sends only on a gap or an overflow.
    if (!sendPending()) return false;
    if (progress) progress(file);
    if (!download.monitorProgram(0, {}, monitor::kDownloadEnd).ok()) {
        abort();
        return false;
    }
    return true;
}

bool FirmwareDownload::packed(std::FILE* file, const std::string& path, DownloadProgress progress) {
    if (!t_.run().checkRunning()) return false;
    if (progress) progress(file);
    auto& download = t_.monitor().download;
    bool frameOpen = false;
    bool flushed = false;
    for (;;) {
        auto line = readRecordLine(file);
        if (progress) progress(file);
        if (!line) return broken(path);
        const SRecordLine record = parseSRecordLine(*line);
        if (record.kind == SRecordLine::Kind::Empty || record.kind == SRecordLine::Kind::Header) continue;
        if (record.kind == SRecordLine::Kind::Data) {
            if (!record.checksumOk) {
                abort();
                return false;
            }
            if (frameOpen) {
                // Flushes what is waiting when this record would overfill the frame.
                std::vector<std::uint8_t> sized(record.data.size() + escapedCount(record.data));
                download.monitorBurst(record.address, sized, monitor::kBurstEarlyFlush, flushed);
            } else {
                // The frame is opened at the first data record, so a file without data never opens
                // this one.
                if (!download.monitorBurst(0, {}, monitor::kDownloadBegin, flushed).ok()) return false;
                download.monitorBurst(0, {}, monitor::kBurstOpenFrame, flushed);
                frameOpen = true;
            }
            download.monitorBurst(record.address, record.data, monitor::kDownloadRecord, flushed);
            // The results of the burst calls above are not looked at; a lost link is noticed here,
            // once per record.
            if (t_.monitor().context.protocol.linkState() == monitor::LinkState::Failed) return false;
            continue;
        }
        if (record.kind != SRecordLine::Kind::End) return broken(path);
        break;
    }
    auto endFrame = [&] {
        // The end of a packed frame is answered without the monitor's restart wait.
        auto& binary = t_.monitor().context.binary;
        binary.sendBinChar('.', nullptr);
        binary.sendBinChar(')', nullptr);
        return t_.monitor().context.protocol.receiveState();
    };
    if (frameOpen && !endFrame().ok()) return false;
    // A second frame with no records follows the data, and its answer decides whether the download
    // succeeded.
    download.monitorBurst(0, {}, monitor::kBurstOpenFrame, flushed);
    if (!endFrame().ok()) {
        abort();
        return false;
    }
    t_.monitor().context.protocol.waitMsec(kRestartWaitMs);
    if (progress) progress(file);
    return true;
}

}  // namespace qel::core::control
