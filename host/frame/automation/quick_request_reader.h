// A reader for the one shape nearly every request has, so that a client's
// stream of short calls does not pay for a whole JSON document each:
//   {"id": integer | "plain text" | null, "method": "Name" | "slot": integer,
//    "params": [integer, ...]}
// in any key order, with JSON white space anywhere between tokens. It reads
// only what the full parser would read the same way; for anything else
// (another value, an escape, a key twice, a name no method has, text past
// the object) it answers nullopt and the full parser decides, failures and
// their texts included.
#pragma once

#include "host/frame/automation/json_codec.h"

#include <optional>
#include <string_view>

namespace qel::host::automation {

// Bodies longer than this are left to the full parser: a request of this
// shape that long holds thousands of parameters, and no method takes them.
inline constexpr std::size_t kQuickRequestLimit = 4096;

std::optional<Request> readQuickRequest(std::string_view body);

}  // namespace qel::host::automation
