#include "core/loaders/downloading_image.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/loaders/download_pieces.h"
#include "core/loaders/load_cancel_flag.h"
#include "core/loaders/load_error.h"
#include "core/loaders/load_progress.h"
#include "core/loaders/load_settings_keys.h"
#include "core/loaders/load_target.h"
#include "core/target/core_frame.h"
#include "core/target/error_state.h"

namespace qel::core::loaders {
namespace {

constexpr auto kStopped = static_cast<std::uint32_t>(load_errors::kStopped);
// The most one download frame carries before it is ended and the next one
// begun. A link buffers what it is given (a TCP connection takes megabytes
// before its peer has read any), so the end's answer says what the target
// has taken: the bar shows that, and a cancel waits for one frame at most,
// not for the whole program queued in the link.
constexpr std::uint64_t kFrameBytes = 0x40000;
constexpr std::uint32_t kResetVector = 0xFFFFFC;

// The link time-out of the download, set back to the ordinary one however
// the download ends.
class DownloadTimeOut {
public:
    DownloadTimeOut(LoadTarget& target, std::int32_t during, std::int32_t after)
        : target_(target), after_(after) {
        target_.setLinkTimeOut(during);
    }
    ~DownloadTimeOut() { target_.setLinkTimeOut(after_); }
    DownloadTimeOut(const DownloadTimeOut&) = delete;
    DownloadTimeOut& operator=(const DownloadTimeOut&) = delete;

private:
    LoadTarget& target_;
    std::int32_t after_;
};

// The four reset-vector bytes as the pieces carry them; the start address is
// written only once all four were sent, so a piece that holds part of the
// vector never makes up the rest.
class ResetVector {
public:
    void take(std::uint32_t address, std::span<const std::uint8_t> bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const std::uint64_t at = std::uint64_t{address} + i;
            if (at < kResetVector || at > kResetVector + 3) continue;
            bytes_[at - kResetVector] = bytes[i];
            seen_ |= 1u << (at - kResetVector);
        }
    }
    std::optional<std::uint32_t> address() const {
        if (seen_ != 0xF) return std::nullopt;
        const std::uint32_t value = bytes_[0] | bytes_[1] << 8 | bytes_[2] << 16 |
                                    static_cast<std::uint32_t>(bytes_[3]) << 24;
        return value & 0xFFFFFF;
    }

private:
    std::array<std::uint8_t, 4> bytes_{};
    unsigned seen_ = 0;
};

bool failAfterResync(LoadTarget& target) {
    target.resynchronise();
    return false;
}

}  // namespace

bool DownloadingImage::Download() {
    EnvSettings& settings = coreFrame().settings();
    // Where the user's is below the smallest the link takes, setting it back
    // would leave the download's in force: the link gets the one it holds.
    const std::int32_t linkTimeOut = coreFrame().transport().heldAfterAsking(settings.linkTimeOut());
    const std::int32_t downloadTimeOut = settings.read(load_settings::kDownloadTimeOut);
    LoadTarget& target = loadTarget();

    if (!target.checkStopped()) return false;
    const std::int32_t emulator = settings.read(load_settings::kUseEmulator);
    if (emulator == 0 && target.resetMonitor() != kMonitorOk) return false;
    const bool throughEmulator = settings.read(load_settings::kUseEmulator) == 1;
    target.clearCaches();

    // Stable, so blocks at one address go in the order added and the later
    // one wins in the target.
    std::vector<const DownloadBlock*> order;
    for (const DownloadBlock& block : blocks()) order.push_back(&block);
    std::stable_sort(order.begin(), order.end(),
                     [](const DownloadBlock* a, const DownloadBlock* b) { return *a < *b; });

    LoadProgress progress(total(), "Loading program", "Loading the program data...");
    // A STOP taken before (while the file was read, or in the waits for the
    // checks above) sends nothing.
    if (loadCancelFlag().take()) {
        errorState().raise(kStopped);
        return false;
    }
    DownloadTimeOut timeOut(target, downloadTimeOut, linkTimeOut);

    if (target.download(0, {}, download_modes::kBegin) != kMonitorOk) return false;

    ResetVector resetVector;
    std::uint64_t sent = 0;
    std::uint64_t inFrame = 0;
    bool frameOpen = true;
    for (const DownloadBlock* block : order) {
        if (block->GetLength() == 0) continue;
        const auto data = block->GetData();
        for (const DownloadPiece& piece : downloadPieces(block->GetStart(), block->GetLength())) {
            if (!frameOpen) {
                if (target.download(0, {}, download_modes::kBegin) != kMonitorOk) return false;
                frameOpen = true;
                inFrame = 0;
            }
            const auto bytes = data.subspan(piece.offset, piece.length);
            if (target.download(piece.address, bytes, download_modes::kRecord) != kMonitorOk)
                return failAfterResync(target);
            if (throughEmulator) resetVector.take(piece.address, bytes);
            inFrame += piece.length;
            if (inFrame >= kFrameBytes) {
                if (target.download(0, {}, download_modes::kEnd) != kMonitorOk) return failAfterResync(target);
                frameOpen = false;
            }
            // After every piece, not every block: a block may be the whole
            // program, and the person's Cancel or close is seen here.
            sent += piece.length;
            if (!progress.Update(sent)) {
                if (frameOpen && target.download(0, {}, download_modes::kEnd) != kMonitorOk)
                    target.resynchronise();
                errorState().raise(kStopped);
                return false;
            }
        }
    }

    if (frameOpen && target.download(0, {}, download_modes::kEnd) != kMonitorOk) return failAfterResync(target);
    if (throughEmulator) {
        if (auto start = resetVector.address();
            start && target.writeResetAddress(*start) != kMonitorOk)
            return failAfterResync(target);
    }
    return true;
}

}  // namespace qel::core::loaders
