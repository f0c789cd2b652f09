// The busy-wait pump that long target operations call between monitor
// commands: it delivers pending window messages so the windows stay alive, and
// reports a cancel that someone requested meanwhile (EVT_Cancel).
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
    // True (and the request forgotten) when a cancel was requested; the request
    // is only looked at after something was delivered.
    bool run(win::MessagePump& pump);

    void requestCancel() { cancelRequested_ = true; }
    // True (and the request forgotten) when a cancel was requested: for the
    // long operations that pump through their own progress and stop there.
    bool takeCancelRequest() { return std::exchange(cancelRequested_, false); }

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
    // Set by EVT_Cancel, cleared when a run reports it.
    bool cancelRequested_ = false;
    void* acceleratorTable_ = nullptr;
    WindowHandle acceleratorWindow_ = nullptr;
};

}  // namespace qel::core
