// The serving side of a device socket: accepts this user's programs, greets
// each with whether the device takes it, and answers their requests one at a
// time through a handler. Used by the simulated target and by tests that play
// a device themselves.
#pragma once

#include "platform/device/device_message.h"
#include "platform/system/unique_fd.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::device {

class DeviceHandler {
public:
    virtual ~DeviceHandler() = default;
    // A new user of the device; false turns it away (the device is busy).
    virtual bool attach(int client) = 0;
    virtual DeviceReply handle(int client, const DeviceRequest& request) = 0;
    // The user closed the device or went away.
    virtual void detach(int client) = 0;
};

class DeviceServer {
public:
    // Creates the device's socket (replacing a stale one of this user).
    static std::optional<DeviceServer> open(std::string_view deviceName, std::string& error);

    DeviceServer(DeviceServer&& other) noexcept;
    DeviceServer& operator=(DeviceServer&&) = delete;
    DeviceServer(const DeviceServer&) = delete;
    DeviceServer& operator=(const DeviceServer&) = delete;
    ~DeviceServer();

    const std::string& path() const { return path_; }
    // Serves until `stopFd` becomes readable; false on a socket error.
    bool serve(DeviceHandler& handler, int stopFd, std::string& error);

private:
    DeviceServer(system::UniqueFd listener, std::string path, unsigned long inode)
        : listener_(std::move(listener)), path_(std::move(path)), inode_(inode) {}
    void accept(DeviceHandler& handler);
    // False when the client is to be dropped.
    bool answer(DeviceHandler& handler, int client);

    system::UniqueFd listener_;
    std::string path_;
    // inode_: the socket file this server made; a later server of the same
    //   device replaces the file, and then its file is not ours to remove.
    unsigned long inode_ = 0;
    std::vector<system::UniqueFd> clients_;
};

}  // namespace qel::device
