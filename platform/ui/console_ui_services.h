// UI services for runs without a desktop: messages go to standard error,
// questions take their default answer, progress is silent and never cancelled,
// data lines come from standard input.
#pragma once

#include "platform/ui/ui_services.h"

namespace qel::ui {

class ConsoleUiServices final : public UiServices {
public:
    Answer messageBox(std::string_view text, std::string_view title, Buttons buttons,
                      Icon icon) override;
    void beep() override;
    std::unique_ptr<ProgressDialog> openProgress(std::string_view title, std::string_view text,
                                                 bool cancellable) override;
    bool ask(std::string_view question, std::string_view title) override;
    bool canAnswer() const override { return false; }
    // The message goes to standard error; nobody confirms it.
    void pause(std::string_view message) override;
    // Waits the seconds; one without end has nobody to cancel it and ends at once.
    void countDown(int seconds) override;
    // The next line of standard input, without its newline; nullopt once
    // the input has ended.
    std::optional<std::string> readDataLine(std::string_view prompt) override;
};

}  // namespace qel::ui
