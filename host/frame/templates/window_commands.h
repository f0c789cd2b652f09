// The window commands: a kind open once is brought to the front, a kind
// open several times is limited in number, a kind whose target facility is
// missing is refused with a beep. The windows themselves are found, counted
// and made by the application's template operations, the same ones the
// window libraries call.
#pragma once

#include "host/frame/commands/command_router.h"
#include "host/frame/templates/window_kinds.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qel::host {

struct WindowCommandPorts {
    // Brings the first open window of the kind to the front; 0 when none is
    // open.
    std::function<int(const WindowKind& kind)> activate;
    // The number of open windows of the kind.
    std::function<int(const WindowKind& kind)> count;
    // Makes a window of the kind; 0 when it could not be made.
    std::function<int(const WindowKind& kind)> create;
    std::function<std::int32_t(std::int32_t service)> service;
    std::function<bool()> running;
    // Error 200 or 201 with the window name.
    std::function<void(int number, const std::string& name)> showError;
    std::function<void()> beep;
};

inline constexpr int kTooManyWindows = 200;
inline constexpr int kCannotCreateWindowError = 201;

class QEL_EXPORT WindowCommands {
public:
    explicit WindowCommands(WindowCommandPorts ports) : ports_(std::move(ports)) {}

    void addTo(CommandRouter& router);
    void open(const WindowKind& kind);
    bool enabled(const WindowKind& kind) const;

private:
    bool needsMissingService(const WindowKind& kind) const;

    WindowCommandPorts ports_;
};

}  // namespace qel::host
