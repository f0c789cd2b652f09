// Random bytes as an MCU file: its six range words and its keys, as the
// start-up reads them. The monitor program's name it gives must be a plain
// file name, since the core joins it to the program folder.
#include "fuzz/fuzz_input_file.h"
#include "fuzz/settings_store_file.h"
#include "targetgui/settings/link_tables.h"
#include "targetgui/startup/mcu_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using qel::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& file = qel::fuzz::writeInputFile(data, size);
    qel::fuzz::useSettingsFile(file);
    check(qel::targetgui::readMcuWords(file).has_value());
    (void)qel::targetgui::mcuBreakpointCount(file);
    for (const std::int32_t port : {std::int32_t(qel::targetgui::kPortUsb), std::int32_t(0)}) {
        const std::string name = qel::targetgui::monitorName(file, port);
        check(!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos);
    }
    return 0;
}
