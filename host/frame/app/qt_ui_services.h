// The user-interface services the desktop program installs: real message
// boxes, beeps, progress and question dialogs. A box belongs to the modal
// dialog that is active, else to the main window, so it never hides behind
// the dialog that caused it.
#pragma once

#include "platform/portable_types.h"
#include "platform/ui/ui_services.h"

#include <functional>

class QUrl;
class QWidget;

namespace qel::host {

class QEL_EXPORT QtUiServices final : public ui::UiServices {
public:
    ui::Answer messageBox(std::string_view text, std::string_view title, ui::Buttons buttons,
                          ui::Icon icon) override;
    void beep() override;
    std::unique_ptr<ui::ProgressDialog> openProgress(std::string_view title, std::string_view text,
                                                     bool cancellable) override;
    bool ask(std::string_view question, std::string_view title) override;
    void pause(std::string_view message) override;
    // The modal "Enter Command Data:" dialog; Cancel ends the input as the
    // end of the terminal's input does (none).
    std::optional<std::string> readDataLine(std::string_view prompt) override;
    // A modal dialog counting the seconds down, with a Cancel button; a
    // negative count runs until it is cancelled.
    void countDown(int seconds) override;
    // File-system folders only, starting at the start folder when given.
    std::string chooseFolder(std::string_view title, std::string_view startFolder) override;
    // The keyboard's state now, not as the last event saw it.
    bool controlKeyHeld() override;

    // The help file at the context's topic (`showHelpFile`).
    void showHelp(int context) override;
    // Who opens an address; the desktop's handler unless replaced.
    void setUrlOpener(std::function<bool(const QUrl&)> open) { openUrl_ = std::move(open); }

    // The owner a box gets now.
    static QWidget* boxOwner();

private:
    std::function<bool(const QUrl&)> openUrl_;
};

}  // namespace qel::host
