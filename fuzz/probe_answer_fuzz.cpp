// The probe's answer looked for in whatever a link in doubt brings, for any
// probe the host may send and beyond (any configuration reply, up to two
// dumps of any count): the matcher reads within its window, never past the
// bytes it kept, and takes an answer only at a ")" that ends one.
#include "core/target/monitor/link/probe_answer.h"
#include "fuzz_input_take.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using qel::fuzz::take;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t length = take<std::uint8_t>(data, size);
    const std::size_t kept = length < size ? length : size;
    const std::string configuration(reinterpret_cast<const char*>(data), kept);
    data += kept;
    size -= kept;
    std::vector<std::uint16_t> counts(take<std::uint8_t>(data, size) % 3);
    for (std::uint16_t& count : counts) count = take<std::uint16_t>(data, size);
    qel::core::monitor::ProbeAnswer answer(configuration, counts);
    for (std::size_t i = 0; i < size; ++i)
        if (answer.take(static_cast<char>(data[i])) && data[i] != ')') std::abort();
    return 0;
}
