// The kernel-state view's settings in the profile: the mode, the queue
// columns' horizontal positions, the shown flags of the three status bars
// and every mode's column widths, each under the key followed by a suffix.
#include "addins/rtos/kernel/kernel_view_model.h"
#include "addins/rtos/views/view_column.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace qel::rtos {
namespace {

// Values this long never come from the view; such a value is ignored.
constexpr std::size_t kLongestValue = 1024;
// A queue column scrolls sideways over its text, 2048 characters at the
// longest; the position is multiplied by the character width when drawn.
constexpr settings::SettingRange kStoredPosition{0, 2048};

// Signed decimals joined by commas, read as "%d,%d,..." reads them: up to
// `most`, stopping at the first place that does not match.
std::vector<int> parseNumbers(const std::string& text, std::size_t most) {
    std::vector<int> numbers;
    const char* p = text.c_str();
    while (numbers.size() < most) {
        if (!numbers.empty()) {
            if (*p != ',') break;
            ++p;
        }
        while (std::isspace(static_cast<unsigned char>(*p))) ++p;
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        if (end == p) break;
        numbers.push_back(static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX)));
        p = end;
    }
    return numbers;
}

std::string joinNumbers(const std::vector<int>& numbers) {
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i) text += ',';
        text += std::to_string(numbers[i]);
    }
    return text;
}

}  // namespace

void KernelViewModel::LoadSettings(SettingsStore& store, const std::string& section, const std::string& key) {
    const auto read = [&](const char* suffix, std::size_t most) {
        const std::string value = store.read(section, key + suffix);
        if (value.empty() || value.size() >= kLongestValue) return std::vector<int>{};
        return parseNumbers(value, most);
    };
    if (const auto mode = read("ViewMode", 1); !mode.empty()) {
        mode_ = mode[0] >= 0 && mode[0] < kViewModes ? mode[0] : kModeTask;
    }
    const auto positions = read("ViewColum", 4);
    for (std::size_t i = 0; i < positions.size(); ++i)
        positions_[i] = static_cast<int>(settings::withinRangeOr(positions[i], positions_[i], kStoredPosition));
    const auto shown = read("ViewBarDisp", 3);
    constexpr int kBarModes[] = {kModeTask, kModeReadyQueue, kModeAlarmHandler};
    for (std::size_t i = 0; i < shown.size(); ++i) bars_[static_cast<std::size_t>(kBarModes[i])].shown = shown[i];
    for (int m = 0; m < kViewModes; ++m) {
        const ModeInfo& info = kModes[static_cast<std::size_t>(m)];
        const auto widths = read(info.widthKey, static_cast<std::size_t>(info.columns));
        for (std::size_t c = 0; c < widths.size(); ++c) {
            int& width = column(m, static_cast<int>(c)).width;
            width = static_cast<int>(settings::withinRangeOr(widths[c], width, kStoredColumnChars));
        }
    }
}

void KernelViewModel::SaveSettings(SettingsStore& store, const std::string& section, const std::string& key) const {
    store.write(section, key + "ViewMode", std::to_string(mode_));
    store.write(section, key + "ViewColum", joinNumbers({positions_.begin(), positions_.end()}));
    store.write(section, key + "ViewBarDisp",
                joinNumbers({bars_[kModeTask].shown, bars_[kModeReadyQueue].shown, bars_[kModeAlarmHandler].shown}));
    for (int m = 0; m < kViewModes; ++m) {
        const ModeInfo& info = kModes[static_cast<std::size_t>(m)];
        std::vector<int> widths;
        for (int c = 0; c < info.columns; ++c) widths.push_back(Column(m, c).width);
        store.write(section, key + info.widthKey, joinNumbers(widths));
    }
}

}  // namespace qel::rtos
