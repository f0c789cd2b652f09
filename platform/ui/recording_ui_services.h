// UI services for tests: every call is recorded, message boxes and questions
// take their answers from a queue the test fills, and progress dialogs can be
// cancelled by the test. Nothing ever waits for a person.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui_services.h"

namespace qel::ui {

struct UiCall {
    enum class Kind {
        MessageBox,
        Ask,
        Beep,
        OpenProgress,
        ProgressText,
        ProgressPercent,
        CloseProgress,
        Pause,
        CountDown,
        DataLine,
        Help,
        ChooseFolder,
    };
    Kind kind = Kind::Beep;
    std::string text{};
    std::string title{};
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    // The answer given (message boxes and questions).
    Answer answer = Answer::Ok;
    // Which progress dialog, counted from 0 in the order they were opened.
    std::size_t dialog = 0;
    int percent = 0;  // also the seconds of a count-down, and a help context
};

// What happened to one progress dialog.
struct ProgressRecord {
    std::string title;
    std::string text;  // as opened
    bool cancellable = false;
    bool open = true;
    std::vector<std::string> texts;  // each setText
    std::vector<int> percents;       // each setPercent
    int polls = 0;                   // calls of cancelled()
    bool cancelRequested = false;
    // Polls still answered "not cancelled" before the cancel shows.
    int pollsBeforeCancel = 0;
};

class RecordingUiServices final : public UiServices {
public:
    RecordingUiServices();

    Answer messageBox(std::string_view text, std::string_view title, Buttons buttons,
                      Icon icon) override;
    void beep() override;
    std::unique_ptr<ProgressDialog> openProgress(std::string_view title, std::string_view text,
                                                 bool cancellable) override;
    bool ask(std::string_view question, std::string_view title) override;
    void pause(std::string_view message) override;
    void countDown(int seconds) override;
    // Answers from the data-line queue; empty when it is empty.
    std::optional<std::string> readDataLine(std::string_view prompt) override;

    void queueDataLine(std::string line);
    // The next data line asked for finds the input ended.
    void queueEndOfInput();
    bool controlKeyHeld() override;
    void setControlKeyHeld(bool held);
    void showHelp(int context) override;
    // Answers from the folder queue, recorded with the title and (as the
    // text) the start folder; cancelled when the queue is empty.
    std::string chooseFolder(std::string_view title, std::string_view startFolder) override;
    void queueFolder(std::string folder);

    // Answers for the coming message boxes and questions, first queued first
    // used. A question takes Yes or Ok as yes. With the queue empty, a
    // message box takes its default (first) button and a question yes.
    void queueAnswer(Answer answer);
    std::size_t answersLeft() const;

    // Presses Cancel on the newest open progress dialog, shown to its owner
    // after it polled `afterPolls` more times; with no dialog open, the next
    // one opened gets it. A dialog opened without a cancel button ignores it,
    // as a person could not press one.
    void cancelProgress(int afterPolls = 0);

    const std::vector<UiCall>& calls() const;
    std::vector<UiCall> callsOf(UiCall::Kind kind) const;
    int beeps() const;
    std::size_t progressCount() const;
    // A copy of what dialog `index` saw so far; out of range gives none.
    std::optional<ProgressRecord> progress(std::size_t index) const;

    struct State;

private:
    // Held by the open dialogs too, so a dialog may outlive the recorder.
    std::shared_ptr<State> state_;
};

}  // namespace qel::ui
