// The task-pause window's commands: which pane serves each one, their
// states, the commands the source pane keeps from the host's source view,
// and the colours of the paused task's line.
#pragma once

#include "host/srcwin/source_colors.h"

#include <cstdint>
#include <optional>

namespace qel::rtos {

namespace tp_command {
inline constexpr std::uint32_t kGo = 47600;
inline constexpr std::uint32_t kCome = 47601;
inline constexpr std::uint32_t kPause = 47602;
}  // namespace tp_command

enum class PauseRoute { None, Frame, List, Source };

// The pane that serves a command of the window's menu and tool bar.
PauseRoute routeOf(std::uint32_t id);
// Commands the frame enables whatever the pane says (with a kernel).
bool alwaysEnabled(std::uint32_t id);
// Commands the source pane refuses: the host's Come and Break, line
// assembly, coverage, editing and Save Mix.
bool swallowedBySourcePane(std::uint32_t id);

struct PauseCommandInputs {
    bool running = false;    // run state 260
    int selected = -1;       // selected task, -1 none
    bool paused = false;     // its pause flag
    bool comeValid = false;  // the source pane has a come address
};
// Go, Come and Pause of the list pane.
bool listCommandEnabled(std::uint32_t id, const PauseCommandInputs& inputs);

// The colours of the paused task's line, shared by every source pane of
// the library and never stored.
struct TaskPauseColors {
    static constexpr std::uint32_t kDefaultText = 0x000004;
    static constexpr std::uint32_t kDefaultBackground = 0xFF00FF;
    std::uint32_t text = kDefaultText;
    std::uint32_t background = kDefaultBackground;
    void Reset() { *this = TaskPauseColors{}; }
    srcwin::ColorPair pair() const { return {text, background}; }
    static TaskPauseColors& shared();
};

// What marks an instruction row of the source pane: the come address
// (drawn with the text colours swapped) and the paused program counter.
struct PauseMarks {
    std::optional<std::uint32_t> come;
    std::optional<std::uint32_t> pausedPc;
};
srcwin::ColorPair instructionColors(std::uint32_t address, const PauseMarks& marks, const srcwin::ColorPair& text);

}  // namespace qel::rtos
