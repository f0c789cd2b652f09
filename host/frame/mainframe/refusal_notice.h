// The answer to a command refused while the target or work on it holds it
// back, on the status bar for a fixed time counted on the frame's clock.
// The prompts that the pointer brings along (a button's or a menu item's
// status tip) show over it while the pointer rests there; the pointer's
// leaving, which clears the bar of a prompt, brings the answer back until its
// time is over.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>

class QStatusBar;

namespace qel::host {

class RefusalNotice : public QObject {
public:
    // `clock` in milliseconds; it may wrap around.
    RefusalNotice(QStatusBar& bar, std::function<std::uint32_t()> clock, std::uint32_t shownFor);

    void show(const QString& text);
    // A status tip handed to the frame: true when the notice took it (an
    // empty tip while the answer is due shows the answer again).
    bool takeStatusTip(const QString& tip);

private:
    void look();

    QStatusBar& bar_;
    std::function<std::uint32_t()> clock_;
    const std::uint32_t shownFor_;
    QString text_;
    std::uint32_t shownAt_ = 0;
    // Looks at the clock while an answer is due.
    QTimer look_;
};

}  // namespace qel::host
