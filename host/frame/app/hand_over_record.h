// What a second start hands to the running instance, and the bytes the two
// exchange about it.
//
// The exchange over one connection: the second start sends the record; the
// running instance answers Busy or Refused at once, or, once it is free to
// carry the request out, Ready; the second start, if it still waits,
// answers Confirm; the running instance then either answers Taken and
// carries the request out, or answers why it will not (the target runs, a
// load is under way...). A sender that leaves before Confirm has left
// nothing behind: a request is carried out only when its sender was there
// to be told so, and one whose answer never came was not carried out.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::host {

// What a second start asks of the running instance.
struct HandOverRequest {
    std::string loadFile;
    int editFlag = 0;
    std::string editFile;
    std::uint32_t editLine = 1;
};

// The bytes of one request: a 32-bit length, then the edit flag and line
// and the two texts, each with its 32-bit length (all little-endian).
// A text over the path length the system allows is sent cut to that length:
// the running instance takes no path that long, and says so.
QEL_EXPORT std::vector<std::uint8_t> encodeHandOver(const HandOverRequest& request);
// Nothing for a record that is cut, too long, or has texts with a zero byte
// or over the path length the system allows.
QEL_EXPORT std::optional<HandOverRequest> decodeHandOver(const std::vector<std::uint8_t>& record);
// The longest body a length word may announce.
QEL_EXPORT std::uint32_t handOverBodyLimit();

// The single bytes after the record.
namespace hand_over_byte {
inline constexpr std::uint8_t kTaken = 1;
inline constexpr std::uint8_t kBusy = 2;
inline constexpr std::uint8_t kRefused = 3;
inline constexpr std::uint8_t kReady = 4;    // the running instance can carry it out now
inline constexpr std::uint8_t kConfirm = 5;  // the sender still waits for it
}  // namespace hand_over_byte

// What became of a second start's request. Only Taken means it is carried
// out.
enum class HandOverReply : std::uint8_t {
    Taken = 1,      // the running instance carries it out
    Busy = 2,       // the running instance is still starting up
    Refused = 3,    // nobody listens, or the record was refused
    Withdrawn = 4,  // this start stopped waiting before it was taken
    Ended = 5,      // the running instance closed the connection unanswered
    // The running instance will not load the program it names:
    TargetRuns = 6,       // the target runs
    LoadUnderWay = 7,     // a load of its own is under way
    PathTooLong = 8,      // the path is longer than it takes
    NoProgramWindow = 9,  // no program window is open to load it
    CannotOpen = 10,      // it cannot open the file as a program
};

// The byte that tells a sender the reply; the reply a byte tells (Refused
// for a byte that tells none).
QEL_EXPORT std::uint8_t handOverReplyByte(HandOverReply reply);
QEL_EXPORT HandOverReply handOverReplyOf(std::uint8_t byte);

// What a second start tells its user of the answer it got.
QEL_EXPORT std::string_view handOverOutcomeText(HandOverReply reply);
// The same for its request: what was carried out and what was not (the
// program that was not loaded named, and the source opened all the same).
QEL_EXPORT std::string handOverOutcome(HandOverReply reply, const HandOverRequest& request);

}  // namespace qel::host
