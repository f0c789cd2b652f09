/*
 * Passes the update-check setting to and from the core frame's settings file, while the last
 * loaded path comes from the shared source-information object in memory, not from that file.
 */
#include "core/symbols/source_info_settings.h"

#include "core/symbols/source_info.h"
#include "core/target/core_frame.h"

namespace qel::core {

std::int32_t readCheckUpdateTargetProgram() {
    return coreFrame().settings().file().readInt(kCheckUpdateSection, kCheckUpdateKey,
                                                 kCheckUpdateDefault);
}

void writeCheckUpdateTargetProgram(std::string_view value) {
    coreFrame().settings().file().writeText(kCheckUpdateSection, kCheckUpdateKey, value);
}

std::string readLastLoadFile() { return sourceInfo().loadFilePath(); }

}  // namespace qel::core
