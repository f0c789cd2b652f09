// Calls queued on a window's event loop, dropped with the window.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace qel::host {

inline std::function<void(std::function<void()>)> postedTo(QObject* owner) {
    return [owner](std::function<void()> call) { QTimer::singleShot(0, owner, std::move(call)); };
}

}  // namespace qel::host
