#include "host/frame/automation/automation_host.h"

#include "host/frame/automation/automation_object.h"
#include "host/frame/automation/core_event_sink.h"
#include "host/frame/automation/runtime_folder.h"
#include "host/frame/automation/socket_path.h"
#include "host/frame/app/vqb_core_app.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>

#include <algorithm>

#include <iostream>

namespace qel::host::automation {

AutomationHost::Level::Level() = default;
AutomationHost::Level::~Level() = default;

AutomationHost::AutomationHost(const std::string& product, bool automationOnly,
                               std::chrono::milliseconds firstClientWait)
    : automationOnly_(automationOnly) {
    std::string why;
    const auto socket = automationSocketPath(product.empty() ? kDefaultProduct : product, why);
    // A desktop of the product that ends meanwhile removes the folder once
    // it holds nothing: it is made again.
    for (int attempt = 0; socket && !server_ && attempt < 3; ++attempt) {
        server_ = AutomationServer::listen(*socket, automationObject(), why);
        std::error_code gone;
        if (std::filesystem::exists(socket->parent_path(), gone)) break;
    }
    if (server_) folder_ = socket->parent_path();
    if (!server_) {
        // The program works without automation; only its clients miss it.
        std::cerr << "qelvar: no automation server: " << why << "\n";
        if (automationOnly_) QTimer::singleShot(0, [] { QCoreApplication::exit(1); });
        return;
    }
    connectCoreEvents(vqbApp().GetVqbDllInstance(), automationObject());
    levelAt(0);
    if (automationOnly_) {
        QTimer::singleShot(firstClientWait, this, [this] {
            if (!server_->hadClient()) QCoreApplication::quit();
        });
    }
}

AutomationHost::~AutomationHost() {
    levels_.clear();
    if (server_) disconnectCoreEvents(vqbApp().GetVqbDllInstance());
    server_.reset();
    if (!folder_.empty()) removeEmptyProductRuntimeFolder(folder_);
}

// Each level watches a descriptor of its own for the one watch set: the
// toolkit takes one notifier per descriptor, and a notifier of a level
// below, whose handler runs, may not be woken again inside it.
AutomationHost::Level& AutomationHost::levelAt(std::size_t depth) {
    while (levels_.size() <= depth) {
        auto level = std::make_unique<Level>();
        const std::size_t at = levels_.size();
        level->watch.reset(::fcntl(server_->watchDescriptor(), F_DUPFD_CLOEXEC, 0));
        // Enabled once and left so: each change of a notifier wakes the
        // program's loop, which would cost every call a round of that loop.
        // A level acts only while the poll of the level below runs.
        level->wake = std::make_unique<QSocketNotifier>(level->watch.get(), QSocketNotifier::Read);
        QObject::connect(level->wake.get(), &QSocketNotifier::activated, this, [this, at] {
            if (at == polling_) poll(at);
        });
        level->again = std::make_unique<QTimer>();
        level->again->setSingleShot(true);
        QObject::connect(level->again.get(), &QTimer::timeout, this, [this, at] {
            if (at == polling_) poll(at);
        });
        levels_.push_back(std::move(level));
    }
    return *levels_[depth];
}

void AutomationHost::scheduleAt(Level& level) {
    const auto again = server_->pollAgainIn();
    if (!again) {
        level.again->stop();
    } else if (!level.again->isActive() || level.again->remainingTimeAsDuration() > *again) {
        level.again->start(*again);
    }
}

void AutomationHost::poll(std::size_t depth) {
    if (depth == 0) nextRequest_.ended();
    // A call served here may run a modal loop: a message box it shows, or
    // one the person opens while the call waits for the target. The toolkit
    // does not wake this level again while its own handler runs, so without
    // the next level no client, and no Stop_exe, would be heard until
    // someone closed the box.
    scheduleAt(levelAt(depth + 1));
    ++polling_;
    server_->poll(std::chrono::milliseconds(0));
    --polling_;
    // The vector may have grown under the call: found again by depth.
    levelAt(depth + 1).again->stop();
    // The levels above this call's own served only the loops it ran, which
    // have returned: their descriptors go, so a call that once waited deep
    // does not keep one for the rest of the session. The first nested level
    // stays ready for the next call.
    const std::size_t kept = std::max<std::size_t>(depth + 1, 2);
    if (levels_.size() > kept) levels_.erase(levels_.begin() + static_cast<std::ptrdiff_t>(kept), levels_.end());
    // Requests left for the next round come back as soon as the window's
    // own events have been handled.
    scheduleAt(levelAt(depth));
    if (depth == 0) {
        // A client in a stream of calls sends the next within some tens of
        // microseconds of its reply: the loop, not yet asleep, then finds it
        // at once, in its own order among the window's events.
        if (server_->clientCount() > 0) nextRequest_.spin([this] { return server_->waiting(); });
        quitWhenDone();
    }
}

void AutomationHost::quitWhenDone() {
    if (automationOnly_ && server_->hadClient() && server_->clientCount() == 0) QCoreApplication::quit();
}

}  // namespace qel::host::automation
