// Random bytes as the RAM monitor's "View" and "Color" values and the
// register window's "Font": a value is taken whole or not at all, and what
// is taken reads back the same after it is written.
#include "host/datawin/register/register_font_setting.h"
#include "host/datawin/rram/rram_monitor.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto view = qel::host::parseRramView(text)) {
        if (qel::host::parseRramView(qel::host::formatRramView(*view)) != view) std::abort();
    }
    if (const auto colours = qel::host::parseRramColours(text)) {
        if (qel::host::parseRramColours(qel::host::formatRramColours(*colours)) != colours) std::abort();
    }
    if (const auto font = qel::host::parseRegisterFont(text)) {
        const std::string written = qel::host::formatRegisterFont(*font);
        const auto again = qel::host::parseRegisterFont(written);
        if (!again || qel::host::formatRegisterFont(*again) != written) std::abort();
    }
    return 0;
}
