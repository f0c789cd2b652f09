// A client's raw blocks, which it sends to the target and reads back
// through the transport itself, past the command layer. Whoever does so on
// behalf of a client tells the core what went and what came back, so that
// the target's answers to them are not read as the replies of the commands
// that follow.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

extern "C" {

// `data` were sent to the target: the frames in them owe their answers.
// `whole` 0: the send failed, and all of it may have gone or none, so each
// of those answers may come or not.
QEL_EXPORT void QEL_RawBlockSent(const char* data, std::int32_t length, std::int32_t whole);
// `data` were read off the link by the client: what of those answers they
// hold is no longer owed.
QEL_EXPORT void QEL_RawBlockTaken(const char* data, std::int32_t length);
}
