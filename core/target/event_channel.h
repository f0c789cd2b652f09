// The event channel to the host: each change of target or display state is
// sent synchronously to the host's main frame (and, once automation is
// connected, to the automation clients), together with the small request
// records that the command language and automation leave for the host.
#pragma once

#include "core/api/automation_sink.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qel::core {

enum class RequestKind { Function, File, Up, Down };

// One request record (show a function or file, go up or down the stack).
struct EventRequest {
    static constexpr std::size_t kTextSize = 1024;  // terminating zero included
    std::uint16_t line = 0;
    std::string text;  // at most kTextSize - 1 characters
    std::uint32_t value = 0;
};

struct LoadRequest {
    static constexpr std::size_t kPathSize = 1024;
    std::string path;
    std::int32_t mode = 0;
};

class EventChannel {
public:
    // Sends one window message and returns when the handler has finished.
    using MessageSender = std::function<void(WindowHandle, std::uint32_t message,
                                             std::uintptr_t first, std::intptr_t second)>;

    explicit EventChannel(MessageSender send) : send_(std::move(send)) {}

    WindowHandle setWindow(WindowHandle window) { return window_ = window; }
    WindowHandle window() const { return window_; }

    void connectAutomation() { automationConnected_ = true; }
    bool automationConnected() const { return automationConnected_; }
    void setAutomationFactory(AutomationSinkFactory factory) { makeSink_ = std::move(factory); }

    // 0 switches delivery off, 1 on; false (and no change) for anything else.
    bool setRequestMode(std::int32_t mode);
    bool delivering() const { return requestMode_ == 1; }

    // Tells the automation object that a firmware download starts or ends.
    void automationDownload(bool started);

    // Delivers the event; the error pending before it is the current one after it.
    void happen(std::int32_t code);

    void setRequest(RequestKind kind, std::uint16_t line, const char* text, std::uint32_t value);
    const EventRequest& request(RequestKind kind) const;

    // Leading blanks and tabs of the path are dropped.
    void setLoadRequest(const char* path, std::int32_t mode);
    const LoadRequest& loadRequest() const { return load_; }

private:
    MessageSender send_;
    AutomationSinkFactory makeSink_;
    WindowHandle window_ = nullptr;  // the host's main frame
    bool automationConnected_ = false;
    // 1 delivers, 0 holds every event back (around operations raising many).
    std::int32_t requestMode_ = 1;
    EventRequest requests_[4];
    LoadRequest load_;
};

}  // namespace qel::core
