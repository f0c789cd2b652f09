#pragma once
// The monitor's receiving side of the link: turns the host's byte stream into
// requests. Bytes outside a frame are noise and skipped; "(" always starts a
// fresh frame in the text parts (as the host's own transmit buffer does); a
// raw "!", inside a frame or between frames, aborts any frame under way and
// is the host's synchronisation, which the monitor answers "!" once every
// reply it owed for the frames before has gone. Download frames of "0B" and "04" carry
// escaped binary records and are recognised by their code.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "simtarget/monitor_request.h"

namespace qel::sim {

class FrameParser {
public:
    // The host's command buffer holds 1024 characters with its terminator.
    static constexpr std::size_t kMaxCommandText = 1023;
    // Bound on the data of one download frame. The host sends a whole
    // program in one frame, so the bound is the address space; a frame past
    // it is read to its end without keeping its data, and refused.
    static constexpr std::size_t kMaxDownloadBytes = std::size_t{1} << 24;

    // Feeds one byte; a request is returned when it completes a frame.
    std::optional<MonitorRequest> feed(uint8_t byte);

    // Drops any partial frame (a new client connected).
    void reset();

private:
    enum class State {
        Idle,            // between frames: everything but "(" is skipped
        Code,            // the two code characters
        Text,            // arguments of a text command
        DiscardText,     // an oversized text frame, skipped up to ")"
        DiscardBinary,   // a broken download frame, skipped up to ")"
        RecordAddress,   // six digits
        RecordCount,     // four digits, "0000" meaning 0x10000
        RecordData,      // escaped data bytes
        RecordChecksum,  // two digits
        AfterRecord,     // another record, or "." then ")"
        EndMark,         // ")" after "."
    };

    std::optional<MonitorRequest> feedBinary(uint8_t byte);
    std::optional<MonitorRequest> finishDownload();
    void startFrame();
    std::optional<MonitorRequest> sync();
    void breakDownload();
    bool isDownloadCode() const;
    bool takeDigit(uint8_t byte, int digits);
    void keep(uint8_t byte);

    State state_ = State::Idle;
    MonitorRequest request_;
    uint32_t field_ = 0;        // digits gathered so far
    int fieldDigits_ = 0;
    uint32_t remaining_ = 0;    // data bytes still due in the record
    uint32_t sum_ = 0;          // travelling characters of the record's data
    bool escape_ = false;
    std::size_t downloadBytes_ = 0;
    bool keepData_ = true;      // false once the frame has passed the bound
};

}  // namespace qel::sim
