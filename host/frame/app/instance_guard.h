// One debugger owns the connection to the target, so one instance runs per
// user and product. The first takes a lock file and listens on a socket
// beside it; a second start hands its request (program to load, source
// position to open) to the first over that socket and ends.
//
// The folder is $XDG_RUNTIME_DIR/qelvar/<product>, else
// /tmp/qelvar-<uid>/<product>, with ".<scope>" added under an IPC scope; it
// must be the user's own, mode 0700, and no link, or nothing is trusted from
// it.
#pragma once

#include "platform/portable_types.h"
#include "platform/system/unique_fd.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::host {

// What a second start asks of the running instance.
struct HandOverRequest {
    std::string loadFile;
    int editFlag = 0;
    std::string editFile;
    std::uint32_t editLine = 1;
};

// The bytes of one request: a 32-bit length, then the edit flag and line
// and the two texts, each with its 32-bit length (all little-endian).
QEL_EXPORT std::vector<std::uint8_t> encodeHandOver(const HandOverRequest& request);
// Nothing for a record that is cut, too long, or has texts with a zero byte
// or over the path length the system allows.
QEL_EXPORT std::optional<HandOverRequest> decodeHandOver(const std::vector<std::uint8_t>& record);

// The running instance's answer to a hand-over.
enum class HandOverReply : std::uint8_t { Taken = 1, Busy = 2, Refused = 3 };

// What a second start tells its user of the answer it got.
QEL_EXPORT std::string_view handOverOutcomeText(HandOverReply reply);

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
    // `folder` and returns its answer (Refused when none answers).
    static HandOverReply handOver(const std::filesystem::path& folder,
                                  const HandOverRequest& request);

    InstanceGuard(InstanceGuard&&) = default;
    InstanceGuard& operator=(InstanceGuard&&) = default;
    ~InstanceGuard();

    // The listening socket, for the event loop to watch.
    int listeningFd() const { return listener_.get(); }

    // Takes one waiting hand-over: the request when its sender runs as
    // `uid` and it is well formed; nothing otherwise. `busy` answers Busy
    // and takes nothing (still starting up). Never blocks longer than a
    // short bounded read.
    std::optional<HandOverRequest> accept(unsigned uid, bool busy);

    // What a peer is allowed: only the instance's own user.
    static bool peerAllowed(unsigned peerUid, unsigned ownUid) { return peerUid == ownUid; }

private:
    InstanceGuard() = default;
    system::UniqueFd lock_;
    system::UniqueFd listener_;
    std::filesystem::path socketPath_;
};

}  // namespace qel::host
