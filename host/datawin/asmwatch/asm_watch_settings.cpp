/*
 * Converts the access colours to and from a text of six hexadecimal numbers, and carries the
 * window's settings between its model and the profile strings. Each stored name is the caller's
 * key plus a suffix, so loading and saving must agree on both. Loading checks each value
 * separately, so one unusable setting does not hold back the others.
 */
#include "host/datawin/asmwatch/asm_watch_settings.h"

#include "host/frame/profile/profile_functions.h"

#include <cstdio>
#include <cstdlib>

namespace qel::host {

std::string formatAccessColours(const AccessColours& c) {
    char text[128];
    std::snprintf(text, sizeof text, "%x,%x,%x,%x,%x, %x", c[0], c[1], c[2], c[3], c[4], c[5]);
    return text;
}

std::optional<AccessColours> parseAccessColours(const std::string& text) {
    AccessColours colours{};
    const char* at = text.c_str();
    for (std::size_t i = 0; i < colours.size(); ++i) {
        while (*at == ' ' || *at == '\t') ++at;
        char* end = nullptr;
        const unsigned long value = std::strtoul(at, &end, 16);
        // No digits leave end at the start. The upper limit matters where unsigned long is wider
        // than 32 bits, since the cast below would otherwise cut the number.
        if (end == at || value > 0xFFFFFFFFul) return std::nullopt;
        colours[i] = static_cast<std::uint32_t>(value);
        at = end;
        if (i + 1 < colours.size()) {
            if (*at != ',') return std::nullopt;
            ++at;
        }
    }
    // Text after the sixth number is ignored.
    return colours;
}

void LoadAsmWatchSettings(AsmWatchModel& model, const std::string& section, const std::string& key) {
    const char* s = section.c_str();
    if (const auto colours = parseAccessColours(AfxGetProfileString(s, (key + "Color").c_str(), "")))
        model.setColours(*colours);
    const std::string sampling = AfxGetProfileString(s, (key + "Sampling").c_str(), "");
    char* end = nullptr;
    const long period = std::strtol(sampling.c_str(), &end, 10);
    // "250" sets 250, while "5", "20000" or a text without a number gives the model's default.
    model.setSamplingPeriod(end != sampling.c_str() && period >= 10 && period <= 10000
                                ? static_cast<std::int32_t>(period)
                                : model.defaultSamplingPeriod());
    AsmWatchModel::Layout layout = model.layout();
    // Only the exact text "FALSE" hides the column; an absent setting or other text shows it.
    layout.addressShown = AfxGetProfileString(s, (key + "LayoutAddress").c_str(), "TRUE") != "FALSE";
    layout.sizeShown = AfxGetProfileString(s, (key + "LayoutSize").c_str(), "TRUE") != "FALSE";
    const std::string width = AfxGetProfileString(s, (key + "ExpSize").c_str(), "16");
    const long characters = std::strtol(width.c_str(), nullptr, 10);
    // A text without a number converts to 0 and, like 300, leaves the model's present width.
    if (characters >= 1 && characters <= 255) layout.expressionWidth = static_cast<int>(characters);
    model.setLayout(layout);
}

void SaveAsmWatchSettings(const AsmWatchModel& model, const std::string& section, const std::string& key) {
    const char* s = section.c_str();
    AfxWriteProfileString(s, (key + "Color").c_str(), formatAccessColours(model.colours()).c_str(), nullptr);
    AfxWriteProfileString(s, (key + "Sampling").c_str(), std::to_string(model.samplingPeriod()).c_str(), nullptr);
    AfxWriteProfileString(s, (key + "LayoutAddress").c_str(), model.layout().addressShown ? "TRUE" : "FALSE",
                          nullptr);
    AfxWriteProfileString(s, (key + "LayoutSize").c_str(), model.layout().sizeShown ? "TRUE" : "FALSE", nullptr);
    AfxWriteProfileString(s, (key + "ExpSize").c_str(), std::to_string(model.layout().expressionWidth).c_str(),
                          nullptr);
}

}  // namespace qel::host
