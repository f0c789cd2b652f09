// The image of a command's tool-bar button: a name of the freedesktop icon
// naming scheme, looked up in the desktop's icon theme. A command without
// one, or whose image the theme lacks, shows its label instead.
#pragma once

#include "host/frame/commands/command_table.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace qel::host {

inline constexpr std::array kCommandIcons{
    std::pair{kCmdGo, std::string_view("media-playback-start")},
    std::pair{kCmdGoFree, std::string_view("media-seek-forward")},
    std::pair{kCmdCome, std::string_view("go-jump")},
    std::pair{kCmdStep, std::string_view("go-down")},
    std::pair{kCmdOver, std::string_view("go-next")},
    std::pair{kCmdReturn, std::string_view("go-up")},
    std::pair{kCmdStop, std::string_view("media-playback-stop")},
    std::pair{kCmdBreak, std::string_view("media-record")},
    std::pair{kCmdReset, std::string_view("view-refresh")},
    std::pair{kCmdAnimate, std::string_view("media-skip-forward")},
    std::pair{kCmdLoadModule, std::string_view("document-open")},
    std::pair{kCmdReload, std::string_view("document-revert")},
    std::pair{kCmdExit, std::string_view("application-exit")},
    std::pair{kCmdHelpIndex, std::string_view("help-contents")},
    std::pair{kCmdHelpContents, std::string_view("help-contents")},
    std::pair{kCmdHelpActiveWindow, std::string_view("help-browser")},
    std::pair{kCmdAbout, std::string_view("help-about")},
};

// Empty for a command without an image.
constexpr std::string_view commandIconName(std::uint32_t id) {
    for (const auto& [command, name] : kCommandIcons)
        if (command == id) return name;
    return {};
}

}  // namespace qel::host
