#pragma once
// The serial link: a pseudo-terminal whose slave side stands for the board's
// serial port. The simulator keeps the slave open itself so that clients may
// come and go.

#include <optional>
#include <string>

#include "simtarget/monitor_session.h"
#include "platform/system/unique_fd.h"
#include "platform/system/write_all.h"

namespace qel::sim {

class PtyLinkServer {
public:
    static std::optional<PtyLinkServer> open(std::string& error);

    const std::string& path() const { return path_; }
    bool serve(MonitorSession& session, int stopFd, std::string& error);

private:
    PtyLinkServer(system::UniqueFd master, system::UniqueFd slave, std::string path)
        : master_(std::move(master)), slave_(std::move(slave)), path_(std::move(path)) {}

    system::UniqueFd master_;
    system::UniqueFd slave_;
    std::string path_;
};

}  // namespace qel::sim
