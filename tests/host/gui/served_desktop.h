// A case's desktop on the screen with its automation server listening, for
// the clients the case makes itself; end() closes both, whatever the case
// left.
#pragma once

#include "tests/host/gui/client_call.h"
#include "tests/host/gui/simulator_desktop.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace qel::host::test {

class ServedDesktop {
public:
    explicit ServedDesktop(SimulatorDesktop& desktop) : desktop_(desktop) {}

    // The main window, shown; null with `why` when the desktop or its
    // server did not start.
    CMainFrame* start(std::string& why) {
        startup_ = desktop_.startedOnScreen(why);
        if (!startup_) return nullptr;
        server_.emplace(*startup_);
        why = server_->why();
        return why.empty() ? startup_->frame() : nullptr;
    }
    const std::filesystem::path& socket() const { return server_->socket(); }

    void end() {
        server_.reset();
        if (startup_) startup_->ExitInstance();
        startup_.reset();
        desktop_.end();
    }

private:
    SimulatorDesktop& desktop_;
    std::unique_ptr<DesktopStartup> startup_;
    std::optional<ClientCall> server_;
};

}  // namespace qel::host::test
