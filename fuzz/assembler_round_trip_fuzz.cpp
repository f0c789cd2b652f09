// The round trip between the decoder and the line assembler as a property of
// random bytes: whatever the decoder makes of them, written back as source,
// assembles to the same bytes or, from the listing text, to the same
// operation (the documented exceptions aside).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "round_trip_property.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    // The first three bytes choose the address, the rest is the window.
    const std::uint32_t address = static_cast<std::uint32_t>(data[0] | data[1] << 8 | data[2] << 16);
    const auto result = qel::asm_::line::test::roundTrip({data + 3, size - 3}, address);
    if (result.fault) {
        std::fprintf(stderr, "round trip: %s\n", result.fault->c_str());
        std::abort();
    }
    return 0;
}
