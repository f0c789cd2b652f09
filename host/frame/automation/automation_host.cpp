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
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start(kPollPeriod);
}

AutomationHost::~AutomationHost() {
    timer_.stop();
    if (server_) disconnectCoreEvents(vqbApp().GetVqbDllInstance());
    server_.reset();
}

void AutomationHost::poll() {
    server_->poll(std::chrono::milliseconds(0));
    if (!automationOnly_) return;
    const bool done = server_->hadClient()
                          ? server_->clientCount() == 0
                          : std::chrono::steady_clock::now() - started_ > firstClientWait_;
    if (done) QCoreApplication::quit();
}

}  // namespace qel::host::automation
