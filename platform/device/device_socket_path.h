// Where the device sockets live: one folder per user and IPC scope, mode
// 0700, in the user's runtime folder (or the temporary folder), so only the
// user's own programs ever reach a device another of them serves.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qel::device {

// The folder, created when asked; none when it exists but is not a folder of
// this user with mode 0700, or cannot be made.
std::optional<std::string> deviceFolder(bool create);
// The socket of a device name such as "USBMON0"; none when the folder is not
// usable. A path longer than a socket address holds is reached through its
// folder (platform/system/socket_address.h).
std::optional<std::string> deviceSocketPath(std::string_view deviceName, bool createFolder);

// Removes a device's socket, and the folder with the last one: a user's
// runtime folder outlives every program that served a device in it.
void removeDeviceSocket(const std::string& socketPath);

// True when something of this user serves the device now.
bool deviceServed(std::string_view deviceName);

}  // namespace qel::device
