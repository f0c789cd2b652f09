// The call stack window without its list box: one line per frame of the
// stopped program, innermost first, and the chosen frame, which the
// expression evaluator, the command language and the other windows share.
#pragma once

#include "host/frame/app/core_functions.h"
#include "host/frame/dialogs/dialog_errors.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qel::host {

inline constexpr std::int32_t kFrameUpEvent = 1019;
inline constexpr std::int32_t kFrameDownEvent = 1020;
inline constexpr const char* kNowRunning = "Now running!";

// What the window reaches outside the core: the command language's frame
// counter, the other windows, its own list.
struct CallStackPorts {
    std::function<std::int32_t()> getCounter;
    std::function<void(std::int32_t)> setCounter;
    // Tells every other window that the chosen frame moved (1019 up, 1020 down).
    std::function<void(std::int32_t code)> broadcast;
    // The lines or the selection changed.
    std::function<void()> changed;
};

class CallStackModel {
public:
    struct Line {
        std::string text;
        // Where the frame's source position starts; the frame's address
        // without line information.
        std::uint32_t jumpAddress = 0;
    };

    CallStackModel(const CoreFunctions& core, DialogErrors errors, CallStackPorts ports);

    const std::vector<Line>& lines() const { return lines_; }
    std::int32_t UpDownCounter() const { return counter_; }
    // The selected line: the chosen frame's, none when there is no such line.
    std::optional<int> selectedLine() const;

    void FillCallStack(bool running);
    // Makes the frame of a line the chosen one.
    void OnDblClkItem(int line);
    void OnUpdate(std::int32_t code);

private:
    struct Frame {
        std::uint32_t address = 0;
        std::uint32_t base = 0;
    };
    struct Position {
        std::string function;
        std::optional<std::uint16_t> line;
        std::string file;  // as the tables store it
        std::uint32_t jumpAddress = 0;
    };
    Position positionOf(std::uint32_t address) const;
    std::optional<Frame> frameAt(int depth) const;
    void changed() const;

    const CoreFunctions& core_;
    DialogErrors errors_;
    CallStackPorts ports_;
    std::int32_t counter_ = 0;
    std::vector<Line> lines_;
};

}  // namespace qel::host
