// The core's modeless dialogs: the one generic progress dialog (message,
// progress area, optional Cancel), the monitor-firmware download dialog on top
// of it, and the owner window they belong to. Shown through the installed UI
// services, so tests answer and record them.
#pragma once

#include "platform/portable_types.h"
#include "platform/ui/ui_services.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qel::core {

// Called when the person presses the generic dialog's Cancel button.
using DialogCancelCallback = void (*)();

class CoreDialogs {
public:
    static constexpr int kMaxTextLength = 255;
    static constexpr int kMonitorTextLength = 40;

    WindowHandle setToplevel(WindowHandle window) { return toplevel_ = window; }
    WindowHandle toplevel() const { return toplevel_; }

    // Opens the generic dialog (replacing one still open); returns its handle.
    WindowHandle createGeneric(WindowHandle owner, std::string_view title,
                               std::string_view message, int maxTextLength,
                               DialogCancelCallback onCancel);
    // Shows a progress text ("50 %" draws a bar). Pumps messages before and,
    // when `pump` is set, after; a Cancel pressed meanwhile calls the callback.
    void redraw(std::string_view text, bool pump = true);
    // 1 when `dialog` was the open dialog and is now closed, else 0.
    int destroyGeneric(WindowHandle dialog);
    bool genericOpen() const { return generic_ != nullptr; }

    // Asks whether to download new firmware; null when declined.
    WindowHandle createMonitorDialog(WindowHandle owner);
    // Progress of the firmware file being read; a null file forgets the file.
    void monitorRedraw(std::FILE* file);

    // The dialog cancel flag of the core's own long operations: cleared when
    // they open their dialog, set by dialogCancelCallback(), tested per step.
    void clearCancel() { cancelRequested_ = false; }
    bool cancelRequested() const { return cancelRequested_; }
    void requestCancel() { cancelRequested_ = true; }

private:
    struct Generic {
        std::unique_ptr<ui::ProgressDialog> dialog;
        WindowHandle owner = nullptr;
        DialogCancelCallback onCancel = nullptr;
        int maxTextLength = 0;
        std::optional<std::string> lastText;
        bool cancelReported = false;
    };

    void pumpAndWatchCancel();

    WindowHandle toplevel_ = nullptr;
    std::unique_ptr<Generic> generic_;
    bool cancelRequested_ = false;

    // The firmware file being measured, its size and the last percentage shown.
    std::FILE* monitorFile_ = nullptr;
    long monitorFileSize_ = 0;
    std::optional<long> monitorPercent_;
};

// The cancel callback the core's own callers pass to the generic dialog.
void dialogCancelCallback();

}  // namespace qel::core
