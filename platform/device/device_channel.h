// One connected device socket: whole messages each way with a bounded wait,
// and the peer's user id checked before anything is exchanged.
#pragma once

#include "platform/device/device_message.h"
#include "platform/system/unique_fd.h"

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace qel::device {

// Waits until the socket is ready for `events`, at most `wait`: > 0 ready,
// 0 when the wait ran out, < 0 a failure; given no socket (-1), it waits
// `wait` for nothing. A user of a device on the user-interface thread gives
// one that keeps its windows alive meanwhile.
using ReadyWait = std::function<int(int fd, short events, std::chrono::milliseconds wait)>;
// The plain poll().
int pollReady(int fd, short events, std::chrono::milliseconds wait);
// What is left until `end`, never below zero, as a wait takes it.
std::chrono::milliseconds timeLeft(std::chrono::steady_clock::time_point end);

// True when the process at the other end runs as this user.
bool peerIsThisUser(int fd);
// The whole message or false, within the wait.
bool sendMessage(int fd, std::span<const std::uint8_t> message, std::chrono::milliseconds wait,
                 const ReadyWait& ready = pollReady);
// A message's body (after its length word) within the wait; none on a
// closed socket, a lying length or the wait running out.
std::optional<std::vector<std::uint8_t>> receiveMessage(int fd, std::chrono::milliseconds wait,
                                                        const ReadyWait& ready = pollReady);

}  // namespace qel::device
