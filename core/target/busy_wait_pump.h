// The busy-wait pump that long target operations call between monitor
// commands: it delivers pending window messages so the windows stay alive, and
// reports a STOP given to the work under way (the target's turn), which the
// work takes by it.
#pragma once

#include "platform/portable_types.h"
#include "platform/window/message_pump.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace qel::core {

class BusyWaitPump {
public:
    // Milliseconds on a clock that may wrap; differences are taken modulo 2^32.
    using Clock = std::function<std::uint32_t()>;
    using LimitReader = std::function<std::chrono::milliseconds()>;

    // `readLimit` is asked once, on the first run.
    BusyWaitPump(Clock clock, LimitReader readLimit)
        : clock_(std::move(clock)), readLimit_(std::move(readLimit)) {}

    // Delivers messages until the queue is empty or the time limit has passed.
    // True when a STOP was given to the work under way (before or during the
    // run), which has taken it; outside work, never.
    bool run(win::MessagePump& pump);

    // The host's shortcut table; the installed message pump does the
    // translation, the core only keeps what the host handed over.
    void setAccelerators(void* table, WindowHandle window) {
        acceleratorTable_ = table;
        acceleratorWindow_ = window;
    }

private:
    Clock clock_;
    LimitReader readLimit_;
    // Unknown until the first run reads it from the settings.
    std::optional<std::chrono::milliseconds> limit_;
    void* acceleratorTable_ = nullptr;
    WindowHandle acceleratorWindow_ = nullptr;
};

}  // namespace qel::core
