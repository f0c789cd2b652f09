// Closing the main window: the checks that may refuse (a step still runs,
// the person's confirmation, changed source files), the exit event, the
// main window's state kept for the next start, and the last calls into the
// libraries before the windows go.
#pragma once

#include "host/frame/views/tool_bar_style.h"
#include "host/frame/views/window_placement.h"
#include "platform/portable_types.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qel::host {

// The main window's placement and bars as "Resume" "<name>Window" keeps
// them: length, flags, show command, minimised x and y, maximised x and y,
// the normal rectangle (left, right, top, bottom), tool bar and status bar
// shown.
struct FramePlacement {
    std::array<std::int32_t, 13> values{};

    std::int32_t showCommand() const { return values[2]; }
    std::int32_t left() const { return values[7]; }
    std::int32_t right() const { return values[8]; }
    std::int32_t top() const { return values[9]; }
    std::int32_t bottom() const { return values[10]; }
    bool toolBarShown() const { return values[11] != 0; }
    bool statusBarShown() const { return values[12] != 0; }
};

inline constexpr std::int32_t kShowRestore = 9;

// Parses the thirteen numbers strictly: anything else is no placement.
QEL_EXPORT std::optional<FramePlacement> parseFramePlacement(const std::string& text);
QEL_EXPORT std::string formatFramePlacement(const FramePlacement& placement);

// The main tool bar's style as the "MainFrame" section keeps it; as saved, the list style only when labels are on too.
QEL_EXPORT ToolBarStyle readToolBarStyle(const std::filesystem::path& profile);

struct ChangedSource {
    std::string file;
    std::function<void(bool save)> setSaveOnClose;
    // Saves the file now (the answer Yes); false when that failed, which
    // keeps the program open with the edits.
    std::function<bool()> save;
};

struct ClosePorts {
    std::filesystem::path profile;
    std::string applicationName;
    std::function<void()> saveToolBar;
    std::function<bool()> stepRunning;
    std::function<bool()> starting;
    std::function<bool()> quitFlag;
    std::function<void()> setQuitFlag;
    std::function<std::vector<ChangedSource>()> changedSources;
    std::function<void()> raiseExit;
    std::function<FramePlacement()> placement;
    std::function<ToolBarStyle()> toolBarStyle;
    std::function<void()> stopRunTimer;
    std::function<void()> saveAliases;
    std::function<void()> releaseExpressions;
};

// The close in two parts: the checks that may refuse (the person's answers
// included), true when the window may close, every step before a refusal
// having run; then what the close does once it is carried out, which
// refuses nothing.
QEL_EXPORT bool runCloseChecks(const ClosePorts& ports);
QEL_EXPORT void finishCloseSequence(const ClosePorts& ports);
// What the checks keep, for a close nobody can be asked about: the tool
// bar, and each changed source left unsaved as it is on disk.
QEL_EXPORT void keepWithoutAsking(const ClosePorts& ports);

}  // namespace qel::host
