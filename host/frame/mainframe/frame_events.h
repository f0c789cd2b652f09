// The one way target events enter the desktop program: the core sends each
// to the main window, which adjusts its own state (the run poll, dropped
// files, the time and break panes), lets every window bring its command
// states up to date, hands the code to the document and its views, and last
// to the command language.
#pragma once

#include "platform/portable_types.h"

#include <functional>
#include <optional>
#include <string>

namespace qel::host {

inline constexpr long kExecutionStartedEvent = 1001;
inline constexpr long kExecutionStoppedEvent = 1002;
inline constexpr long kExitEvent = 1028;
inline constexpr long kBeforeGoEvent = 1029;
inline constexpr long kMainWindowActivatedEvent = 1208;

struct FrameEventPort {
    std::function<void()> startRunTimer;
    std::function<void()> stopRunTimer;
    std::function<void(bool accept)> acceptDrops;
    // The measured execution time, when the core has one.
    std::function<std::optional<std::string>()> measure;
    // The break cause; none collapses the break pane.
    std::function<std::optional<std::string>()> breakReason;
    // The run poll learns of the stop and the run-state pane shows it.
    std::function<void()> runStopped;
    std::function<void(const char* text)> showMeasure;
    std::function<void(const char* text)> showBreak;
    std::function<bool()> starting;
    std::function<void()> commandUpdate;
    std::function<void(long code)> updateViews;
    std::function<void(long code)> commandLanguage;
};

class QEL_EXPORT FrameEvents {
public:
    explicit FrameEvents(FrameEventPort port) : port_(std::move(port)) {}

    // The handler of the target-event message; always 1.
    long onTargetEvent(long code);

private:
    FrameEventPort port_;
};

}  // namespace qel::host
