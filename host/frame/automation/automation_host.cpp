#include "host/frame/automation/automation_host.h"

#include "host/frame/automation/automation_object.h"
#include "host/frame/automation/core_event_sink.h"
#include "host/frame/automation/socket_path.h"
#include "host/frame/app/vqb_core_app.h"

#include <QCoreApplication>

#include <iostream>

namespace qel::host::automation {
namespace {

// Often enough that a client does not notice the wait, seldom enough to cost
// nothing while nobody calls.
constexpr std::chrono::milliseconds kPollPeriod{5};

}  // namespace

AutomationHost::AutomationHost(const std::string& product, bool automationOnly,
                               std::chrono::milliseconds firstClientWait)
    : automationOnly_(automationOnly), started_(std::chrono::steady_clock::now()), firstClientWait_(firstClientWait) {
    std::string why;
    const auto socket = automationSocketPath(product.empty() ? kDefaultProduct : product, why);
    if (socket) server_ = AutomationServer::listen(*socket, automationObject(), why);
    if (!server_) {
        // The program works without automation; only its clients miss it.
        std::cerr << "qelvar: no automation server: " << why << "\n";
        if (automationOnly_) QTimer::singleShot(0, [] { QCoreApplication::exit(1); });
        return;
    }
    connectCoreEvents(vqbApp().GetVqbDllInstance(), automationObject());
    timerAt(0).start(kPollPeriod);
}

AutomationHost::~AutomationHost() {
    timers_.clear();
    if (server_) disconnectCoreEvents(vqbApp().GetVqbDllInstance());
    server_.reset();
}

QTimer& AutomationHost::timerAt(std::size_t depth) {
    while (timers_.size() <= depth) {
        auto timer = std::make_unique<QTimer>();
        const std::size_t level = timers_.size();
        QObject::connect(timer.get(), &QTimer::timeout, this, [this, level] { poll(level); });
        timers_.push_back(std::move(timer));
    }
    return *timers_[depth];
}

void AutomationHost::poll(std::size_t depth) {
    // A call served here may run a modal loop: a message box it shows, or
    // one the person opens while the call waits for the target. Qt fires no
    // timer again while its own handler runs, so without the next timer no
    // client, and no Stop_exe, would be heard until someone closed the box.
    QTimer& nested = timerAt(depth + 1);
    nested.start(kPollPeriod);
    server_->poll(std::chrono::milliseconds(0));
    nested.stop();
    // Requests left for the next round come back as soon as the window's
    // own events have been handled, not a period later.
    QTimer& own = timerAt(depth);
    const auto next = server_->requestsWait() ? std::chrono::milliseconds(0) : kPollPeriod;
    if (own.intervalAsDuration() != next) own.setInterval(next);
    if (!automationOnly_ || depth > 0) return;
    const bool done = server_->hadClient()
                          ? server_->clientCount() == 0
                          : std::chrono::steady_clock::now() - started_ > firstClientWait_;
    if (done) QCoreApplication::quit();
}

}  // namespace qel::host::automation
