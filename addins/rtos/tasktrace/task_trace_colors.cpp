/*
 * Holds the one set of task trace colours in use and keeps it in the profile as hexadecimal text,
 * one key for each colour. The reset functions change only the set they are given and save
 * nothing, so a caller can work on a copy.
 */
#include "addins/rtos/tasktrace/task_trace_colors.h"

#include "host/frame/profile/profile_functions.h"

#include <array>
#include <cstdio>
#include <string>

namespace qel::rtos {

TaskTraceColors defaultTaskTraceColors() { return {0x000000, 0x0000FF, 0x0000FF, 0xFF0000, 0xC080FF}; }

TaskTraceColors& taskTraceColors() {
    static TaskTraceColors colors = defaultTaskTraceColors();
    return colors;
}

void LoadTaskTraceColors() {
    auto& colors = taskTraceColors();
    for (int i = 0; i < kTaskTraceColorCount; ++i) {
        std::array<char, 50> text{};
        AfxGetProfileString(kTaskTraceColorSection, kTaskTraceColorKeys[i], "", text.data(),
                            static_cast<std::uint32_t>(text.size()), nullptr);
        unsigned value = 0;
        // A missing or unreadable value leaves the colour as it was, which is the default only if
        // nothing has changed it before.
        if (text[0] != '\0' && std::sscanf(text.data(), "%x", &value) == 1) colors[i] = value;
    }
}

void SaveTaskTraceColors() {
    // A null key removes the whole section, so this has to come before the loop that writes the
    // colours.
    AfxWriteProfileString(kTaskTraceColorSection, nullptr, nullptr, nullptr);
    const auto& colors = taskTraceColors();
    for (int i = 0; i < kTaskTraceColorCount; ++i) {
        std::array<char, 16> text{};
        // Written without a prefix or padding, 0xFF0000 as ff0000 and 0 as 0, which the %x of the
        // loading reads back.
        std::snprintf(text.data(), text.size(), "%x", static_cast<unsigned>(colors[i]));
        AfxWriteProfileString(kTaskTraceColorSection, kTaskTraceColorKeys[i], text.data(), nullptr);
    }
}

void resetTaskStatusColors(TaskTraceColors& colors) { colors[kColorRun] = defaultTaskTraceColors()[kColorRun]; }

void resetOtherColors(TaskTraceColors& colors) {
    const auto defaults = defaultTaskTraceColors();
    for (const int i : {kColorMarkerS, kColorMarkerE, kColorIndicator, kColorTip}) colors[i] = defaults[i];
}

}  // namespace qel::rtos
