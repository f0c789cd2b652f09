// What the ASM watch window keeps in the settings between runs, under the
// section and key its frame gives: the access colours, the sampling
// period, the two optional columns and the Expression column's width.
#pragma once

#include "host/datawin/asmwatch/asm_watch_model.h"

#include <optional>
#include <string>

namespace qel::host {

// "%lx,%lx,%lx,%lx,%lx, %lx"; read back only when all six numbers are there.
std::string formatAccessColours(const AccessColours& colours);
std::optional<AccessColours> parseAccessColours(const std::string& text);

// Applies the stored settings to the model; absent or unusable ones leave
// its defaults.
void LoadAsmWatchSettings(AsmWatchModel& model, const std::string& section, const std::string& key);
void SaveAsmWatchSettings(const AsmWatchModel& model, const std::string& section, const std::string& key);

}  // namespace qel::host
