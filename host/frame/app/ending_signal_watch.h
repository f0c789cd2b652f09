// A logout or a `kill` (SIGTERM, SIGHUP) ends the desktop as its own close
// does, saves and clean-up included, instead of ending the process where it
// stands. The handler only writes a byte to a pipe; the pipe is read on the
// application's thread, from whichever event loop runs then. A signal the
// program was started ignoring (nohup) stays ignored.
#pragma once

#include "platform/portable_types.h"
#include "platform/system/unique_fd.h"

#include <QObject>

#include <array>
#include <csignal>
#include <functional>

class QSocketNotifier;

namespace qel::host {

class QEL_EXPORT EndingSignalWatch : public QObject {
public:
    // `ending` runs on the application's thread once per signal that came.
    explicit EndingSignalWatch(std::function<void()> ending);
    ~EndingSignalWatch() override;
    EndingSignalWatch(const EndingSignalWatch&) = delete;
    EndingSignalWatch& operator=(const EndingSignalWatch&) = delete;

private:
    void take();

    std::function<void()> ending_;
    system::UniqueFd read_;
    system::UniqueFd write_;
    QSocketNotifier* notifier_ = nullptr;
    std::array<struct sigaction, 2> previous_{};
    std::array<bool, 2> installed_{};
};

}  // namespace qel::host
