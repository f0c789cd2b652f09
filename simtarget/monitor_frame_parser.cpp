/*
 * Decodes the link one byte at a time as a state machine, so a frame may arrive split over several
 * calls. feed handles the text states and passes the others to feedBinary; the switch happens when
 * the first byte after a download code is a hex digit or the end mark. takeDigit gathers each hex
 * field in field_ and fieldDigits_, which must be zeroed before a new field begins. A finished
 * request is moved out and the parser reset before it is returned, so nothing carries over into
 * the next frame.
 */
#include "simtarget/monitor_frame_parser.h"

#include "simtarget/binary_reply.h"
#include "simtarget/hex_text.h"

namespace qel::sim {

namespace {
constexpr uint8_t kOpen = '(';
constexpr uint8_t kClose = ')';
constexpr uint8_t kAbort = '!';
constexpr uint8_t kEndMark = '.';

// Escaped bytes travel as the byte plus 0x40: 'Q' is 0x11, 'S' 0x13, '[' 0x1B and 'a' 0x21, the
// abort character. Other letters give nullopt.
std::optional<uint8_t> unescape(uint8_t letter) {
    switch (letter) {
    case 'Q': case 'S': case '[': case 'a':
        return static_cast<uint8_t>(letter - 0x40);
    default:
        return std::nullopt;
    }
}
}  // namespace

// The download counters and the digit fields are left alone here, because feed sets them when the
// first record digit arrives.
void FrameParser::reset() {
    state_ = State::Idle;
    request_ = MonitorRequest{};
    escape_ = false;
}

std::optional<MonitorRequest> FrameParser::sync() {
    reset();
    MonitorRequest request;
    request.kind = MonitorRequest::Kind::Sync;
    return request;
}

void FrameParser::startFrame() {
    request_ = MonitorRequest{};
    state_ = State::Code;
}

bool FrameParser::isDownloadCode() const {
    return request_.text == "0B" || request_.text == "04";
}

// Dropping the records here keeps a half-read download from being handed on; the frame is still
// reported, as Malformed, once its ")" comes.
void FrameParser::breakDownload() {
    request_.status = DownloadStatus::Malformed;
    request_.records.clear();
    state_ = State::DiscardBinary;
}

// Gathers one hexadecimal digit into field_; true once `digits` are in.
bool FrameParser::takeDigit(uint8_t byte, int digits) {
    auto d = hexDigitValue(static_cast<char>(byte));
    if (!d) {
        breakDownload();
        return false;
    }
    field_ = (field_ << 4) | static_cast<uint32_t>(*d);
    return ++fieldDigits_ == digits;
}

void FrameParser::keep(uint8_t byte) {
    // keepData_ guards back(): once the size bound is passed, the record list is empty.
    if (keepData_) request_.records.back().data.push_back(byte);
}

std::optional<MonitorRequest> FrameParser::finishDownload() {
    MonitorRequest done = std::move(request_);
    done.kind = MonitorRequest::Kind::Download;
    reset();
    return done;
}

std::optional<MonitorRequest> FrameParser::feed(uint8_t byte) {
    switch (state_) {
    case State::Idle:
        if (byte == kOpen) startFrame();
        if (byte == kAbort) return sync();
        return std::nullopt;

    case State::Code:
        if (byte == kOpen) { startFrame(); return std::nullopt; }
        if (byte == kAbort) return sync();
        if (byte == kClose) {
            MonitorRequest done = std::move(request_);
            reset();
            return done;
        }
        request_.text.push_back(static_cast<char>(byte));
        if (request_.text.size() == 2) state_ = State::Text;
        return std::nullopt;

    case State::Text:
        if (byte == kOpen) { startFrame(); return std::nullopt; }
        if (byte == kAbort) return sync();
        if (byte == kClose) {
            MonitorRequest done = std::move(request_);
            reset();
            return done;
        }
        // Only the byte right after the code decides. Any other byte there makes the frame
        // ordinary text, and "(0B)" alone comes out as a Command.
        if (request_.text.size() == 2 && isDownloadCode()) {
            if (byte == kEndMark) { state_ = State::EndMark; return std::nullopt; }
            if (hexDigitValue(static_cast<char>(byte))) {
                downloadBytes_ = 0;
                keepData_ = true;
                field_ = 0;
                fieldDigits_ = 0;
                state_ = State::RecordAddress;
                // This digit is already the first of the address, so it is handled again under the
                // new state.
                return feedBinary(byte);
            }
        }
        if (request_.text.size() >= kMaxCommandText) {
            state_ = State::DiscardText;
            return std::nullopt;
        }
        request_.text.push_back(static_cast<char>(byte));
        return std::nullopt;

    case State::DiscardText:
        if (byte == kOpen) { startFrame(); return std::nullopt; }
        if (byte == kAbort) return sync();
        if (byte == kClose) {
            reset();
            MonitorRequest refused;
            refused.kind = MonitorRequest::Kind::Oversized;
            return refused;
        }
        return std::nullopt;

    default:
        return feedBinary(byte);
    }
}

std::optional<MonitorRequest> FrameParser::feedBinary(uint8_t byte) {
    // Inside binary data "(" and ")" are ordinary bytes; only a raw "!" is the
    // abort, because a data byte 0x21 always travels escaped.
    if (byte == kAbort && !escape_) return sync();
    if (state_ != State::RecordData && byte == kClose) {
        if (state_ == State::EndMark) return finishDownload();
        if (state_ != State::DiscardBinary) request_.status = DownloadStatus::Malformed;
        request_.records.clear();
        return finishDownload();
    }
    switch (state_) {
    case State::DiscardBinary:
        return std::nullopt;

    case State::RecordAddress:
        if (takeDigit(byte, 6)) {
            if (keepData_) request_.records.push_back(DownloadRecord{field_, {}});
            field_ = 0;
            fieldDigits_ = 0;
            state_ = State::RecordCount;
        }
        return std::nullopt;

    case State::RecordCount:
        if (takeDigit(byte, 4)) {
            // Four digits cannot express 0x10000, so zero stands for it; remaining_ is thus at
            // least 1 and the decrement in RecordData cannot wrap.
            remaining_ = field_ == 0 ? 0x10000u : field_;
            downloadBytes_ += remaining_;
            // 256 records of 0x10000 bytes reach the bound exactly and pass; one more byte trips
            // it. Parsing goes on so that the frame's real end is found.
            if (downloadBytes_ > kMaxDownloadBytes && keepData_) {
                keepData_ = false;
                request_.status = DownloadStatus::TooLarge;
                request_.records.clear();
            }
            if (keepData_) request_.records.back().data.reserve(remaining_);
            sum_ = 0;
            escape_ = false;
            state_ = State::RecordData;
        }
        return std::nullopt;

    case State::RecordData: {
        if (escape_) {
            // An escaped pair counts as one data byte but adds both characters to the sum. An
            // unknown letter is kept as it is and adds nothing.
            escape_ = false;
            auto plain = unescape(byte);
            if (plain) sum_ += kLinkEscape + byte;
            keep(plain.value_or(byte));
        } else if (byte == kLinkEscape) {
            escape_ = true;
            return std::nullopt;
        } else {
            sum_ += byte;
            keep(byte);
        }
        if (--remaining_ == 0) {
            field_ = 0;
            fieldDigits_ = 0;
            state_ = State::RecordChecksum;
        }
        return std::nullopt;
    }

    case State::RecordChecksum:
        if (takeDigit(byte, 2)) {
            // The checksum is the sum's two's complement in eight bits: data 0x30 0x31 sums to
            // 0x61 and needs 0x9F. An earlier failure stands, so TooLarge is not replaced, and
            // after BadChecksum the records are still in the request.
            if (field_ != ((0u - sum_) & 0xFFu) && request_.status == DownloadStatus::Ok)
                request_.status = DownloadStatus::BadChecksum;
            state_ = State::AfterRecord;
        }
        return std::nullopt;

    case State::AfterRecord:
        if (byte == kEndMark) {
            state_ = State::EndMark;
        } else if (hexDigitValue(static_cast<char>(byte))) {
            field_ = 0;
            fieldDigits_ = 0;
            state_ = State::RecordAddress;
            takeDigit(byte, 6);
        } else {
            breakDownload();
        }
        return std::nullopt;

    case State::EndMark:
        // Only ")" may follow the end mark (handled above).
        breakDownload();
        return std::nullopt;

    default:
        reset();
        return std::nullopt;
    }
}

}  // namespace qel::sim
