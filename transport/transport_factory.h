// Chooses the link class for a kind of COM_Open.
#pragma once

#include "transport/transport.h"

#include <cstdint>
#include <memory>

namespace qel::transport {

struct MadeTransport {
    std::unique_ptr<Transport> transport;  // null when refused
    std::int32_t error = 0;                // why it was refused
};

// Kind 3 serves the simulator link when text begins with "sim" in any case.
// Kinds 4 to 10 take the driver class when the driver's device for the
// number's base is served, else the class that drives the registers.
// 16, 0, negative kinds and kinds above 21 are refused with 16010.
MadeTransport makeTransport(int kind, const char* text, int number);

}  // namespace qel::transport
