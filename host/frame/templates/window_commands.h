// The window commands: a kind open once is brought to the front, a kind
// open several times is limited in number, a kind whose target facility is
// missing is refused with a beep. Also the look-ups of open windows by
// class name that the add-in libraries use.
#pragma once

#include "host/frame/commands/command_router.h"
#include "host/frame/templates/window_kinds.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qel::host {

// One open view as the document lists it.
struct OpenView {
    std::string viewClass;
    std::string frameClass;
    void* view = nullptr;
    void* frame = nullptr;
    std::function<void()> activate;
};

struct WindowCommandPorts {
    std::function<std::vector<OpenView>()> openViews;
    // Creates a window of the kind; false when it could not be made.
    std::function<bool(const WindowKind& kind)> create;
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

    // Case is ignored; activates the first match when asked, and gives its
    // view. 0 when none is open.
    int QueryOpenWindow(const char* viewClass, int activate, void** view) const;
    // The frame of the first view whose frame class is exactly the name.
    void* GetFrameWnd(const char* frameClass) const;
    int CountOpenMDIChildFrame(std::string_view viewClass) const;
    int ActiveMDIChildFrame(std::string_view viewClass) const;

private:
    bool needsMissingService(const WindowKind& kind) const;

    WindowCommandPorts ports_;
};

}  // namespace qel::host
