// One debugger owns the connection to the target, so one instance runs per
// user and product. The first takes a lock file and listens on a socket
// beside it; a second start hands its request (program to load, source
// position to open) to the first over that socket, waits until the first
// has taken it (or stops waiting and withdraws it), and ends.
//
// The folder is the product's runtime folder (runtime_folder.h), which the
// automation server listens in too, the lock and the socket named for the
// run's IPC scope; an instance that ends removes its lock and its socket,
// and the folder once nothing else is left in it.
#pragma once

#include "host/frame/app/hand_over_reception.h"
#include "host/frame/app/hand_over_record.h"
#include "platform/portable_types.h"
#include "platform/system/unique_fd.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qel::host {

class QEL_EXPORT InstanceGuard {
public:
    // The folder for the product, created as needed; empty with `error` set
    // when it cannot be made safe.
    static std::filesystem::path folderFor(std::string_view product, std::string* error = nullptr);

    // Takes the lock in `folder`: the guard of the first instance (listening)
    // or nothing when another instance holds it.
    static std::optional<InstanceGuard> acquire(const std::filesystem::path& folder,
                                                std::string* error = nullptr);
    // A second start: sends the request to the instance that listens in
    // `folder` and waits for its answer for as long as that instance lives
    // and keeps the connection (also while the instance's queue of
    // connections is full); `stillWaiting` is called once when no answer
    // has come within a second of the call. An interrupt, a termination or a
    // hang-up signal while it waits withdraws the request (Withdrawn),
    // unless it has already been confirmed. Refused when nobody listens.
    static HandOverReply handOver(const std::filesystem::path& folder, const HandOverRequest& request,
                                  const std::function<void()>& stillWaiting = {});

    InstanceGuard(InstanceGuard&&) = default;
    InstanceGuard& operator=(InstanceGuard&&) = default;
    ~InstanceGuard();

    // The listening socket.
    int listeningFd() const { return listener_.get(); }
    // What reads the hand-overs, for the event loop to drive; none when
    // nothing listens.
    HandOverReception* reception() { return reception_ ? &*reception_ : nullptr; }

private:
    InstanceGuard() = default;
    system::UniqueFd lock_;
    system::UniqueFd listener_;
    std::filesystem::path folder_;
    std::filesystem::path lockPath_;
    std::filesystem::path socketPath_;
    std::optional<HandOverReception> reception_;  // reads from listener_
};

}  // namespace qel::host
