// The client's end of the automation socket: connect (starting the
// registered server when none answers), send one message, read the next.
#pragma once

#include "host/frame/automation/frame_codec.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace qel::automation_client {

class AutomationConnection {
public:
    // Connects to `socket`; when nobody answers and `startServer` is set,
    // starts the registered program with -Automation and waits for it.
    static std::optional<AutomationConnection> open(const std::filesystem::path& socket, bool startServer,
                                                    std::string& why);
    ~AutomationConnection();
    AutomationConnection(AutomationConnection&& other) noexcept;
    AutomationConnection& operator=(AutomationConnection&&) = delete;
    AutomationConnection(const AutomationConnection&) = delete;
    AutomationConnection& operator=(const AutomationConnection&) = delete;

    bool send(const std::string& body);
    // The next message; nullopt when the server closed, broke the framing
    // or sent nothing within `wait`.
    std::optional<std::string> receive(std::chrono::milliseconds wait);

private:
    explicit AutomationConnection(int fd) : fd_(fd) {}
    int fd_ = -1;
    host::automation::FrameReader reader_;
};

}  // namespace qel::automation_client
