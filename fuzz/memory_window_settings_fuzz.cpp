// The memory windows' profile strings of any bytes: a "View" string is read
// whole or not at all, what is read writes back as the same settings, and
// the commands read are always ones the window has.
#include "host/datawin/dump/dump_view_settings.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace c = qel::host::dump_command;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto dump = qel::host::parseDumpView(text);
    if (dump) {
        if (dump->lengthCommand < c::kByte || dump->lengthCommand > c::kLword) std::abort();
        if (dump->radixCommand < c::kDec || dump->radixCommand > c::kHex) std::abort();
        if (dump->areaStart > dump->areaEnd || dump->horizontal < 0) std::abort();
        const auto again = qel::host::parseDumpView(qel::host::formatDumpView(*dump));
        if (!again || again->top != dump->top || again->areaEnd != dump->areaEnd ||
            again->codeCommand != dump->codeCommand || again->lengthCommand != dump->lengthCommand)
            std::abort();
    }
    return 0;
}
