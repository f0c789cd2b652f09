// What the libraries need of a user interface, without naming a toolkit.
// The desktop program installs an implementation backed by real dialogs;
// tests install one that records and answers from a queue; headless runs use
// the console one. Nothing here may block waiting for a person in a test.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/portable_types.h"

namespace qel::ui {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Information, Warning, Error, Question };

// The numeric values are the ones stored settings and callers compare with.
// The help context that opens the help file at its start (its contents).
inline constexpr int kHelpContents = 0;

enum class Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// A modeless progress or stop dialog; closed when the object goes away.
class ProgressDialog {
public:
    virtual ~ProgressDialog() = default;
    virtual void setText(std::string_view text) = 0;
    // Position in percent, 0 to 100.
    virtual void setPercent(int percent) = 0;
    // True once the person pressed the dialog's cancel or stop button.
    virtual bool cancelled() const = 0;
};

// Every member is defined here, so that the table of virtual functions is
// made wherever it is needed: a key function in this static library would
// put it only inside the shared libraries that link it, hidden from the
// programs that derive from the class. Services that cannot show a dialog
// go on at once.
class UiServices {
public:
    virtual ~UiServices() = default;
    virtual Answer messageBox(std::string_view text, std::string_view title, Buttons buttons,
                              Icon icon) = 0;
    virtual void beep() = 0;
    virtual std::unique_ptr<ProgressDialog> openProgress(std::string_view title,
                                                         std::string_view text,
                                                         bool cancellable) = 0;
    // A yes/no question; true for yes.
    virtual bool ask(std::string_view question, std::string_view title) = 0;
    // False where nobody can answer a question; a caller whose default answer
    // would do something the person must agree to takes Cancel instead.
    virtual bool canAnswer() const { return true; }

    // A modal pause showing the message; returns when it is confirmed.
    virtual void pause(std::string_view /*message*/) {}
    // Counts the seconds down; a negative count runs until it is cancelled.
    // Returns when it ends or is cancelled.
    virtual void countDown(int /*seconds*/) {}
    // A line typed in answer to the prompt; nullopt when none will come
    // (nobody can answer, or the input has ended): the asking command ends
    // as if its prompt were cancelled.
    virtual std::optional<std::string> readDataLine(std::string_view /*prompt*/) { return std::nullopt; }
    // A folder the person picks, starting at the start folder when it is
    // not empty; empty when cancelled or when nobody can answer.
    virtual std::string chooseFolder(std::string_view /*title*/, std::string_view /*startFolder*/) {
        return {};
    }
    // Whether Ctrl is held down now; never, where there is no keyboard.
    virtual bool controlKeyHeld() { return false; }
    // Help on the topic of a help context (kHelpContents: the help file's
    // start). Without a window nothing opens; implementations may log the
    // request.
    virtual void showHelp(int /*context*/) {}
};

// The installed services; the console implementation until one is installed.
// Visible so that every deliverable in the process binds to the same copy of
// this static library's state and sees what the host installed.
QEL_EXPORT UiServices& uiServices();
// Installs services for the whole process; null restores the console ones.
QEL_EXPORT void installUiServices(std::shared_ptr<UiServices> services);

}  // namespace qel::ui
