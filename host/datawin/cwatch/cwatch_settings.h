// What the C watch family keeps between runs, one section for its four
// windows: [CWatchCo Window] RamMontorEnable, Color, Sampling and RAMAREA;
// and [CWATCH] ARRAY_SIZE, which is read only. Each window's font is kept
// under its own frame's section.
#pragma once

#include "host/datawin/asmwatch/asm_watch_prompts.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qel::host {

class CwatchModel;

inline constexpr const char* kCwatchSettingsSection = "CWatchCo Window";

struct CwatchSettings {
    bool ramMonitorEnabled = false;
    std::optional<AccessColours> colours;
    std::int32_t samplingPeriod = 0;
    std::uint32_t ramArea = 0;
    std::int32_t arraySize = 99;  // 0 to CwatchModel::kMostArrayRows

    // "%lx,%lx,%lx,%lx,%lx,%lx", READ, WRITE and NONE pairs; none unless all
    // six are numbers.
    static std::string formatColours(const AccessColours& colours);
    static std::optional<AccessColours> parseColours(const std::string& text);
    // The sampling period as stored: below 10 reads as 10, 10001 or more as
    // 10001; a text that is no number gives the default.
    static std::int32_t parseSampling(const std::string& text, std::int32_t fallback);

    // From the application's settings.
    static CwatchSettings Read(std::int32_t defaultSampling);
    void Write() const;
};

// Applies the stored settings to the model; the target is left alone.
void LoadCwatchSettings(CwatchModel& model);
// Sets the stored RAM-monitor area on the target when it differs, only while
// the program starts (`starting`). The target announces the change to every
// window, so a window calls this once it is whole, never while being made.
void RestoreCwatchRamArea(const CwatchModel& model, bool starting);
// Writes the model's settings with the target's RAM-monitor area.
void SaveCwatchSettings(const CwatchModel& model);

}  // namespace qel::host
