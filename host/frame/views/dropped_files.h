// Files dropped on a data window that belong to another window kind travel
// to the main window as a platform message, so the main window opens them
// as if they had been dropped on it.
#pragma once

#include "platform/window/window_message.h"

#include <QEvent>
#include <QStringList>

#include <string>
#include <vector>

namespace qel::host {

// First parameter: the address of a DroppedFiles record, valid while the
// message is delivered (it is only ever sent, never posted).
inline constexpr win::MessageId kDropFilesMessage = 0x0233;

struct DroppedFiles {
    std::vector<std::string> paths;
};

// What a data window's view hears of files of its own kind dropped on its
// window; a view that opens files handles it in its event().
class DropFilesEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 0x233);
    explicit DropFilesEvent(QStringList files) : QEvent(kType), files_(std::move(files)) {}
    const QStringList& files() const { return files_; }

private:
    QStringList files_;
};

}  // namespace qel::host
