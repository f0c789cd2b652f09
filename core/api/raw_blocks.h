// A client's raw blocks, which it sends to the target and reads back
// through the transport itself, past the command layer. Whoever does so on
// behalf of a client tells the core what went and what came back, so that
// the target's answers to them are not read as the replies of the commands
// that follow.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <string>

extern "C" {

// `data` were sent to the target: the frames in them owe their answers.
// `whole` 0: the send failed, and all of it may have gone or none, so each
// of those answers may come or not.
QEL_EXPORT void QEL_RawBlockSent(const char* data, std::int32_t length, std::int32_t whole);
// `data` were read off the link by the client: what of those answers they
// hold is no longer owed.
QEL_EXPORT void QEL_RawBlockTaken(const char* data, std::int32_t length);
}

namespace qel::raw_blocks {

using SentFn = decltype(&QEL_RawBlockSent);
using TakenFn = decltype(&QEL_RawBlockTaken);

// Sends a client's block with `send` (the transport's COM_SendBlock) and
// tells the core, through `sent` where it is bound, what went: a failed
// send may have gone all the same, in whole or in part.
template <class Send>
int sendAndTell(Send send, SentFn sent, const char* data, std::int32_t length) {
    const int whole = send(data, length);
    if (sent) sent(data, length, whole);
    return whole;
}

// What a client's receive read off the link: told to the core, through
// `taken` where it is bound, as the receive ends, however it ends (whole,
// short, failed or stopped), since those bytes are gone from the link
// whether the client keeps them or not.
class Gathered {
public:
    explicit Gathered(TakenFn taken) : taken_(taken) {}
    Gathered(const Gathered&) = delete;
    Gathered& operator=(const Gathered&) = delete;
    ~Gathered() {
        if (taken_) taken_(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    }

    std::string bytes;

private:
    TakenFn taken_;
};

}  // namespace qel::raw_blocks
