// The automation server inside the running desktop program: it listens once
// start-up has bound the libraries and is polled from the program's event
// loop, also from every modal loop (a message box, a dialog) that runs while
// a call is being served. Started for automation alone, the program ends when
// its last client has gone, or when none came within the wait.
#pragma once

#include "host/frame/automation/automation_server.h"
#include "platform/portable_types.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace qel::host::automation {

class QEL_EXPORT AutomationHost : public QObject {
public:
    AutomationHost(const std::string& product, bool automationOnly,
                   std::chrono::milliseconds firstClientWait = std::chrono::seconds(30));
    ~AutomationHost() override;

    bool listening() const { return server_ != nullptr; }

private:
    void poll(std::size_t depth);
    QTimer& timerAt(std::size_t depth);

    std::unique_ptr<AutomationServer> server_;
    // timers_[0] polls from the program's own loop; timers_[n + 1] runs only
    // while the poll of timers_[n] does.
    std::vector<std::unique_ptr<QTimer>> timers_;
    bool automationOnly_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::milliseconds firstClientWait_;
};

}  // namespace qel::host::automation
