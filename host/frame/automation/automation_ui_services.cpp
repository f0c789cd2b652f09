/*
 * Sends each message box to the console first and then to the automation object, so the answer the
 * console settled on travels with the text. Questions and pauses pass through the same call and
 * therefore reach both places, while progress goes to the console alone. The object is held by
 * reference and must outlive these services.
 */
#include "host/frame/automation/automation_ui_services.h"

#include "host/frame/automation/automation_object.h"

namespace qel::host::automation {
namespace {

const char* answerName(ui::Answer answer) {
    switch (answer) {
    case ui::Answer::Ok: return "Ok";
    case ui::Answer::Cancel: return "Cancel";
    case ui::Answer::Yes: return "Yes";
    case ui::Answer::No: return "No";
    }
    // Reached just for a value outside the four names, so the message still carries a valid
    // string.
    return "Ok";
}

}  // namespace

AutomationUiServices::AutomationUiServices(AutomationObject& object) : object_(object) {}
AutomationUiServices::~AutomationUiServices() = default;

ui::Answer AutomationUiServices::messageBox(std::string_view text, std::string_view title, ui::Buttons buttons,
                                            ui::Icon icon) {
    // The console writes it to standard error and takes the default button.
    const ui::Answer answer = console_.messageBox(text, title, buttons, icon);
    object_.showMessage({std::string(text), std::string(title), answerName(answer)});
    return answer;
}

std::unique_ptr<ui::ProgressDialog> AutomationUiServices::openProgress(std::string_view title,
                                                                       std::string_view text, bool cancellable) {
    return console_.openProgress(title, text, cancellable);
}

bool AutomationUiServices::ask(std::string_view question, std::string_view title) {
    // Any answer but Yes, Cancel and Ok included, counts as a refusal.
    return messageBox(question, title, ui::Buttons::YesNo, ui::Icon::Question) == ui::Answer::Yes;
}

void AutomationUiServices::pause(std::string_view message) {
    messageBox(message, "Pause", ui::Buttons::Ok, ui::Icon::Information);
}

}  // namespace qel::host::automation
