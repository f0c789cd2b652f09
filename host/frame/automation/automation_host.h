// The automation server inside the running desktop program: it listens once
// start-up has bound the libraries and is served from the program's event
// loop, woken by its sockets, also from every modal loop (a message box, a
// dialog) that runs while a call is being served. Started for automation
// alone, the program ends when its last client has gone, or when none came
// within the wait.
#pragma once

#include "host/frame/automation/automation_server.h"
#include "platform/portable_types.h"
#include "platform/system/spin_before_sleep.h"
#include "platform/system/unique_fd.h"

#include <QObject>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace qel::host::automation {

class QEL_EXPORT AutomationHost : public QObject {
public:
    AutomationHost(const std::string& product, bool automationOnly,
                   std::chrono::milliseconds firstClientWait = std::chrono::seconds(30));
    ~AutomationHost() override;

    bool listening() const { return server_ != nullptr; }

private:
    // What serves the server at one depth: a notifier on the server's watch
    // descriptor, for when a socket has something, and a timer, for requests
    // already read and a listener's rest.
    struct Level {
        system::UniqueFd watch;  // the server's descriptor, or a copy of it
        std::unique_ptr<QSocketNotifier> wake;
        std::unique_ptr<QTimer> again;
        Level();
        ~Level();
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
    };

    void poll(std::size_t depth);
    Level& levelAt(std::size_t depth);
    // The level's timer set for what the server asks.
    void scheduleAt(Level& level);
    void quitWhenDone();

    std::unique_ptr<AutomationServer> server_;
    // levels_[0] serves from the program's own loop; levels_[n + 1] only
    // while the poll of levels_[n] runs.
    std::vector<std::unique_ptr<Level>> levels_;
    // The polls running, each inside the one before: the depth whose level
    // may poll now.
    std::size_t polling_ = 0;
    // A client's next request, looked for before the program's loop sleeps.
    system::SpinBeforeSleep nextRequest_{std::chrono::microseconds(100)};
    bool automationOnly_;
    std::filesystem::path folder_;  // the product's runtime folder, once listened in
};

}  // namespace qel::host::automation
