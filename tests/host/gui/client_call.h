// One automation client's call to the desktop a case started, made from a
// thread of its own while the case's event loop runs: the desktop's server
// listening on its socket, the call sent, and the loop run until the call
// is answered.
#pragma once

#include "host/frame/app/desktop_startup.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/automation/automation_host.h"
#include "host/frame/automation/automation_object.h"
#include "host/frame/automation/socket_path.h"
#include "tests/host/gui/close_test_stand_ins.h"
#include "tests/host/gui/desktop_over_simulator.h"

#include <QApplication>
#include <QJsonArray>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace qel::host::test {

// Runs the event loop until `done` says so, `limit` at most: its status,
// kNeverEnded when it ran out, saying that it waited for `what`.
inline int loopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::minutes(2),
                     const std::string& what = "a client's calls to end") {
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (done()) QApplication::exit(0);
    });
    return runBoundedLoop(limit, what, kNeverEnded, [&look] { look.start(10); });
}

class ClientCall {
public:
    explicit ClientCall(DesktopStartup& startup) {
        namespace a = qel::host::automation;
        a::automationObject().setCommandsReady(startup.steps().commandsStarted());
        server_.emplace(vqbApp().ApplicationName(), false);
        if (!server_->listening()) {
            why_ = "the automation server does not listen";
            return;
        }
        socket_ = a::automationSocketPath(vqbApp().ApplicationName(), why_);
    }
    ~ClientCall() {
        if (thread_.joinable()) thread_.join();
    }
    ClientCall(const ClientCall&) = delete;
    ClientCall& operator=(const ClientCall&) = delete;

    // Empty when the desktop takes calls; else why not.
    const std::string& why() const { return why_; }
    // The server's socket, for clients of the case's own.
    const std::filesystem::path& socket() const { return *socket_; }

    // One call at a time: a call started after another's answer is the
    // next one.
    void start(const char* method, QJsonArray params, std::chrono::seconds limit) {
        if (thread_.joinable()) thread_.join();
        asked_ = false;
        answered_ = false;
        method_ = method;
        thread_ = std::thread([this, method, params = std::move(params), limit] {
            helpers::AutomationClient client(*socket_);
            asked_ = true;
            heard_ = client.call(method, limit, params);
            answered_ = true;
        });
    }
    bool asked() const { return asked_; }
    bool answered() const { return answered_; }
    helpers::Heard heard() const { return heard_; }

    // Runs the event loop until the call is answered; the loop's status.
    int runUntilAnswered() {
        const int status = loopUntil([this] { return answered_.load(); }, std::chrono::minutes(2),
                                     "the answer to the client's " + method_);
        if (status == 0) thread_.join();
        return status;
    }

private:
    std::optional<qel::host::automation::AutomationHost> server_;
    std::optional<std::filesystem::path> socket_;
    std::string why_;
    std::thread thread_;
    std::string method_;
    std::atomic<bool> asked_{false};
    std::atomic<bool> answered_{false};
    std::atomic<helpers::Heard> heard_{helpers::Heard::Nothing};
};

}  // namespace qel::host::test
