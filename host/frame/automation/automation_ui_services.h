// The user-interface services of a start for automation, where no window
// opens and nobody sits at the program: a message box or a question is
// written to standard error and to every advised client, as a
// {"message": ...} notification, and takes its default answer at once;
// progress is silent, count-downs end at once, data lines and folders are
// never given.
#pragma once

#include "platform/portable_types.h"
#include "platform/ui/console_ui_services.h"

namespace qel::host::automation {

class AutomationObject;

class QEL_EXPORT AutomationUiServices final : public ui::UiServices {
public:
    explicit AutomationUiServices(AutomationObject& object);
    ~AutomationUiServices() override;

    ui::Answer messageBox(std::string_view text, std::string_view title, ui::Buttons buttons,
                          ui::Icon icon) override;
    void beep() override {}
    std::unique_ptr<ui::ProgressDialog> openProgress(std::string_view title, std::string_view text,
                                                     bool cancellable) override;
    bool ask(std::string_view question, std::string_view title) override;
    bool canAnswer() const override { return false; }
    void pause(std::string_view message) override;

private:
    AutomationObject& object_;
    ui::ConsoleUiServices console_;
};

}  // namespace qel::host::automation
