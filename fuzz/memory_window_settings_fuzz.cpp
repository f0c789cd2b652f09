// The memory windows' profile strings of any bytes: a "View" string is read
// whole or not at all, what is read writes back as the same settings, and
// the commands read are always ones the window has.
#include "host/datawin/dump/dump_view_settings.h"
#include "host/datawin/memory/memory_view_settings.h"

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
    const auto memory = qel::host::parseMemoryView(text, 1920);
    if (memory) {
        namespace m = qel::host::memory_command;
        if (memory->lengthCommand < m::kByte || memory->lengthCommand > m::kLword) std::abort();
        if (memory->displayCommand < m::kDec || memory->displayCommand > m::kJis) std::abort();
        if (memory->areaStart > memory->areaEnd || memory->borderX < 0 || memory->borderX >= 1920) std::abort();
        const auto again = qel::host::parseMemoryView(qel::host::formatMemoryView(*memory), 1920);
        if (!again || again->top != memory->top || again->borderX != memory->borderX) std::abort();
    }
    const auto follow = qel::host::parseRegisterFollow(text, 4);
    if (follow && follow->following && (follow->row < 0 || follow->row >= 4)) std::abort();
    return 0;
}
