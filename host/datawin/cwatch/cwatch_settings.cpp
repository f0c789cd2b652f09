/*
 * Moves the C watch settings between the application's profile, the model and the target. Read and
 * Write handle the profile entries, and the Load and Save functions copy them to and from the
 * model. The RAM-monitor area lives in the target instead: saving asks the target for it, and
 * restoring is a separate step at program start.
 */
#include "host/datawin/cwatch/cwatch_settings.h"

#include "host/datawin/asmwatch/asm_watch_settings.h"
#include "host/datawin/cwatch/cwatch_model.h"
#include "host/frame/profile/profile_functions.h"

#include <cstdio>
#include <cstdlib>

namespace qel::host {

namespace {
constexpr std::int32_t kShortestPeriod = 10;
constexpr std::int32_t kLongestStored = 10001;
}  // namespace

std::string CwatchSettings::formatColours(const AccessColours& c) {
    char text[128];
    std::snprintf(text, sizeof text, "%x,%x,%x,%x,%x,%x", c[0], c[1], c[2], c[3], c[4], c[5]);
    return text;
}

std::optional<AccessColours> CwatchSettings::parseColours(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return parseAccessColours(text);
}

std::int32_t CwatchSettings::parseSampling(const std::string& text, std::int32_t fallback) {
    char* end = nullptr;
    // Parsing stops at the first character that is no digit, so "250ms" gives 250, while "abc"
    // leaves end at the start and gives the fallback. A number too long for the type saturates and
    // so ends at one of the two limits.
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str()) return fallback;
    if (value < kShortestPeriod) return kShortestPeriod;
    if (value >= kLongestStored) return kLongestStored;
    return static_cast<std::int32_t>(value);
}

CwatchSettings CwatchSettings::Read(std::int32_t defaultSampling) {
    CwatchSettings settings;
    const char* s = kCwatchSettingsSection;
    settings.ramMonitorEnabled = AfxGetProfileInt(s, "RamMontorEnable", 0, nullptr) != 0;
    settings.colours = parseColours(AfxGetProfileString(s, "Color", ""));
    // Read as text, not as an integer, so that a missing or non-numeric entry can be told from a
    // small number and gives the default.
    settings.samplingPeriod = parseSampling(AfxGetProfileString(s, "Sampling", ""), defaultSampling);
    settings.ramArea = AfxGetProfileInt(s, "RAMAREA", 0, nullptr);
    // 0 asks for every array; a size past the rows one expansion makes is
    // a damaged value.
    settings.arraySize = AfxGetBoundedProfileInt("CWATCH", "ARRAY_SIZE", CwatchModel::kDefaultArraySize,
                                                 {0, CwatchModel::kMostArrayRows});
    return settings;
}

void CwatchSettings::Write() const {
    const char* s = kCwatchSettingsSection;
    AfxWriteProfileInt(s, "RamMontorEnable", ramMonitorEnabled ? 1 : 0, nullptr);
    // Without colours the stored entry is left as it is.
    if (colours) AfxWriteProfileString(s, "Color", formatColours(*colours).c_str(), nullptr);
    AfxWriteProfileInt(s, "Sampling", samplingPeriod, nullptr);
    AfxWriteProfileInt(s, "RAMAREA", static_cast<int>(ramArea), nullptr);
}

void LoadCwatchSettings(CwatchModel& model) {
    const CwatchSettings settings = CwatchSettings::Read(model.defaultSamplingPeriod());
    model.ramMonitorEnabled = settings.ramMonitorEnabled;
    // When no valid colours are stored, the model keeps the ones it has.
    if (settings.colours) model.colours = *settings.colours;
    model.samplingPeriod = settings.samplingPeriod;
    model.arraySize = settings.arraySize;
}

void RestoreCwatchRamArea(const CwatchModel& model, bool starting) {
    if (!starting) return;
    const auto stored = static_cast<std::uint32_t>(AfxGetProfileInt(kCwatchSettingsSection, "RAMAREA", 0, nullptr));
    const CoreFunctions& core = model.core();
    std::uint32_t area = 0;
    // The area is set only after the target has reported its current one and it differs, because
    // setting it makes the target announce a change.
    if (core.IN1_Get_rram_area && core.IN1_Set_rram_area && core.IN1_Get_rram_area(&area) == 1 && area != stored)
        core.IN1_Set_rram_area(stored);
}

void SaveCwatchSettings(const CwatchModel& model) {
    CwatchSettings settings;
    settings.ramMonitorEnabled = model.ramMonitorEnabled;
    settings.colours = model.colours;
    settings.samplingPeriod = model.samplingPeriod;
    const CoreFunctions& core = model.core();
    if (core.IN1_Get_rram_area) core.IN1_Get_rram_area(&settings.ramArea);
    settings.Write();
}

}  // namespace qel::host
