// The Debug menu: each command lets the windows finish their pending input,
// calls one target-control function of the core with the wait cursor shown,
// and shows the core's error when it fails. What the target does afterwards
// reaches the windows as target events.
#pragma once

#include "host/frame/commands/command_router.h"
#include "host/frame/app/core_functions.h"
#include "platform/portable_types.h"

#include <functional>
#include <optional>

namespace qel::host {

struct DebugCommandHooks {
    // Every window brings its command states up to date.
    std::function<void()> commandUpdate;
    std::function<void(bool on)> waitCursor;
    // Shows the core's current error.
    std::function<void()> showError;
    // 1 while the program window shows source lines.
    std::function<bool()> sourceStepping;
    // The run state; `force` asks the core.
    std::function<std::int32_t(bool force)> checkRun;
    // Target work holds the target's turn, whoever started it.
    std::function<bool()> workUnderWay;
    // The Go option dialog: the address to run to, none when cancelled.
    std::function<std::optional<std::uint32_t>()> askGoAddress;
    // The Step (or Over) option dialog: the count, none when cancelled.
    std::function<std::optional<std::int32_t>(bool over)> askCount;
    // The Scope dialog, which sets the object itself.
    std::function<void()> chooseScope;
    // A macro program runs, and asking it to stop: Stop stops it as it
    // stops the target.
    std::function<bool()> programRunning;
    std::function<void()> stopProgram;
};

class QEL_EXPORT DebugCommands {
public:
    DebugCommands(const CoreFunctions& core, DebugCommandHooks hooks)
        : core_(core), hooks_(std::move(hooks)) {}

    // Puts every Debug command into the router with its enable rule.
    void addTo(CommandRouter& router);

    void go();
    void goOption();
    void goFree();
    void step();
    void stepOption();
    void over();
    void overOption();
    void stepReturn();
    void reset();
    void stop();
    void scope();

    bool canRun() const;
    bool canStop() const;
    bool canReset() const;

private:
    // Target work holds the target's turn: nothing but Stop may start.
    bool workUnderWay() const;
    bool editing() const;
    bool running() const;
    bool programRunning() const;
    void prelude();
    void stepTimes(std::int32_t count);
    void overTimes(std::int32_t count);
    // Runs `call` with the wait cursor; false results show the error.
    template <typename Call>
    void waited(Call call);

    const CoreFunctions& core_;
    DebugCommandHooks hooks_;
};

}  // namespace qel::host
