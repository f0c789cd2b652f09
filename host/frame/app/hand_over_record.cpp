/*
 * Turns a request into the bytes of its record and back, maps replies to single bytes, and words
 * the outcome for the user. Both directions walk the same fixed order of fields, so a change to
 * one of encodeHandOver and decodeHandOver needs the same change in the other. The writers append
 * to a vector; the readers share a position that moves past each field as it is taken, and the
 * first field that fails ends the decoding. The functions keep no state between calls.
 */
#include "host/frame/app/hand_over_record.h"

#include "platform/system/regular_file.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace qel::host {
namespace {

// The longest text a record carries. The running instance loads no path
// even half as long, so a longer one is sent cut to this length: still too
// long, it is answered as such, whatever its length, instead of the whole
// record being refused.
constexpr std::uint32_t kMaxText = PATH_MAX;


// Lowest byte first, whatever the machine's own order: 258 is written as 2, 1, 0, 0.
void putWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void putText(std::vector<std::uint8_t>& out, const std::string& text) {
    // The length word must count the bytes really sent, so the cut comes before both. A text cut
    // to exactly kMaxText still passes takeText, which refuses from one byte more.
    const std::size_t length = std::min<std::size_t>(text.size(), kMaxText);
    putWord(out, static_cast<std::uint32_t>(length));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
}

// Needs `at` to be no greater than in.size(), or the unsigned subtraction wraps round. On failure
// neither `at` nor `value` has changed.
bool takeWord(const std::vector<std::uint8_t>& in, std::size_t& at, std::uint32_t& value) {
    if (in.size() - at < 4) return false;
    value = 0;
    // Widened before the shift: a byte of 128 or more, promoted to int and shifted by 24, would
    // reach the sign bit.
    for (int i = 0; i < 4; ++i) value |= std::uint32_t{in[at + i]} << (8 * i);
    at += 4;
    return true;
}

bool takeText(const std::vector<std::uint8_t>& in, std::size_t& at, std::string& text) {
    std::uint32_t length = 0;
    // The announced length is checked against the bytes left before anything is copied, so the
    // assign below stays inside the record.
    if (!takeWord(in, at, length) || length > kMaxText || in.size() - at < length) return false;
    text.assign(reinterpret_cast<const char*>(in.data() + at), length);
    at += length;
    return text.find('\0') == std::string::npos;
}

}  // namespace

// Four words of 4 bytes (flag, line, two text lengths) and two texts of full length; the record's
// leading length word is not counted. With a PATH_MAX of 4096 that is 8208.
std::uint32_t handOverBodyLimit() { return 16 + 2 * kMaxText; }

std::vector<std::uint8_t> encodeHandOver(const HandOverRequest& request) {
    std::vector<std::uint8_t> body;
    putWord(body, static_cast<std::uint32_t>(request.editFlag));
    putWord(body, request.editLine);
    putText(body, request.loadFile);
    putText(body, request.editFile);
    std::vector<std::uint8_t> record;
    // The length excludes its own 4 bytes: a load path of two characters and no edit file give a
    // body of 18 and a record of 22.
    putWord(record, static_cast<std::uint32_t>(body.size()));
    record.insert(record.end(), body.begin(), body.end());
    return record;
}

std::optional<HandOverRequest> decodeHandOver(const std::vector<std::uint8_t>& record) {
    std::size_t at = 0;
    std::uint32_t length = 0;
    // Must match exactly: a record with bytes missing or left over is refused before its fields
    // are read.
    if (!takeWord(record, at, length) || record.size() - at != length) return std::nullopt;
    HandOverRequest request;
    std::uint32_t flag = 0;
    if (!takeWord(record, at, flag) || flag > 1 || !takeWord(record, at, request.editLine) ||
        !takeText(record, at, request.loadFile) || !takeText(record, at, request.editFile) ||
        at != record.size())
        return std::nullopt;
    request.editFlag = static_cast<int>(flag);
    if (request.editLine == 0) request.editLine = 1;
    return request;
}

std::uint8_t handOverReplyByte(HandOverReply reply) {
    // Ready and Confirm take the bytes of the two replies never sent.
    if (reply == HandOverReply::Withdrawn || reply == HandOverReply::Ended) return hand_over_byte::kRefused;
    return static_cast<std::uint8_t>(reply);
}

// Bytes 4 and 5 are Ready and Confirm here, so they must not be cast to Withdrawn and Ended; they
// read as Refused. A new reply needs its own case, or its sender is told Refused.
HandOverReply handOverReplyOf(std::uint8_t byte) {
    switch (byte) {
        case hand_over_byte::kTaken:
        case hand_over_byte::kBusy:
        case static_cast<std::uint8_t>(HandOverReply::TargetRuns):
        case static_cast<std::uint8_t>(HandOverReply::LoadUnderWay):
        case static_cast<std::uint8_t>(HandOverReply::PathTooLong):
        case static_cast<std::uint8_t>(HandOverReply::NoProgramWindow):
        case static_cast<std::uint8_t>(HandOverReply::CannotOpen):
            return static_cast<HandOverReply>(byte);
        default:
            return HandOverReply::Refused;
    }
}

// The views point at string literals, so they stay valid after the call.
std::string_view handOverOutcomeText(HandOverReply reply) {
    switch (reply) {
        case HandOverReply::Taken:
            return "already running: the running instance carries out the request";
        case HandOverReply::Busy:
            return "already running and still starting up: the request was not taken; "
                   "try again once its window is open";
        case HandOverReply::Withdrawn:
            return "stopped waiting: the request was withdrawn and the running instance will not "
                   "carry it out";
        case HandOverReply::Ended:
            return "the running instance ended the hand-over without taking the request";
        case HandOverReply::TargetRuns:
            return "not loaded: the target program runs; stop it and start again";
        case HandOverReply::LoadUnderWay:
            return "not loaded: the running instance is loading a program; start again once it has "
                   "finished";
        case HandOverReply::PathTooLong:
            return "not loaded: the program's path is longer than the running instance takes (2047 "
                   "characters)";
        case HandOverReply::NoProgramWindow:
            return "not loaded: the running instance has no program window open; open it and start "
                   "again";
        case HandOverReply::CannotOpen:
            return "not loaded: the running instance cannot open the program";
        case HandOverReply::Refused:
            break;
    }
    return "another instance holds the lock but did not take the request";
}

}  // namespace qel::host

namespace qel::host {

std::string handOverOutcome(HandOverReply reply, const HandOverRequest& request) {
    std::string text(handOverOutcomeText(reply));
    if (reply == HandOverReply::CannotOpen) {
        text += " " + request.loadFile;
        // Why, as this start sees the file: the same user on the same machine.
        std::string reason;
        // The file is opened here just to learn the reason; if that succeeds, the text ends with
        // the path alone.
        if (!system::openRegularFile(request.loadFile, reason) && !reason.empty()) text += " (" + reason + ")";
    }
    // The running instance opens the source of a request it does not load
    // all the same, once it has a program window to take it.
    const bool notLoaded = reply == HandOverReply::TargetRuns || reply == HandOverReply::LoadUnderWay ||
                           reply == HandOverReply::PathTooLong || reply == HandOverReply::CannotOpen;
    if (notLoaded && request.editFlag == 1 && !request.editFile.empty())
        text += "; it opens the source " + request.editFile + " at line " + std::to_string(request.editLine);
    return text;
}

}  // namespace qel::host
