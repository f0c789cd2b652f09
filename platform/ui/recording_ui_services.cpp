/*
 * Answers UI calls from queues filled beforehand and logs messages, questions and progress steps
 * in the order they come, so that a run can be scripted and then examined. The queues, the log and
 * the progress records live in one State, shared by pointer with the dialogs handed out, so a
 * dialog may outlive the services object. A dialog writes to its own record, found by index, as
 * well as to the common log. An empty queue is no error: a default is returned instead.
 */
#include "platform/ui/recording_ui_services.h"

#include <algorithm>
#include <deque>

namespace qel::ui {

struct RecordingUiServices::State {
    // One queue serves both messageBox and ask, so answers must be queued in the order in which
    // those calls will come.
    std::deque<Answer> answers;
    std::vector<UiCall> calls;
    // A nullopt among the lines is an end of input.
    std::deque<std::optional<std::string>> dataLines;
    std::deque<std::string> folders;
    // Records are appended and not removed, so an index stays good after its dialog has closed.
    std::vector<ProgressRecord> dialogs;
    int beeps = 0;
    bool controlHeld = false;
    // A cancel asked for while no dialog was open, for the next one.
    std::optional<int> cancelForNext;

    void record(UiCall call) { calls.push_back(std::move(call)); }
};

namespace {

Answer defaultButton(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel: return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel: return Answer::Yes;
    }
    return Answer::Ok;
}

// A dialog that is not cancellable drops the request. With afterPolls 2, the next two polls answer
// false and the third answers true; a negative count becomes 0, so the very next poll answers
// true.
void requestCancel(ProgressRecord& dialog, int afterPolls) {
    if (!dialog.cancellable) return;
    dialog.cancelRequested = true;
    dialog.pollsBeforeCancel = std::max(afterPolls, 0);
}

class RecordingProgress final : public ProgressDialog {
public:
    RecordingProgress(std::shared_ptr<RecordingUiServices::State> state, std::size_t index)
        : state_(std::move(state)), index_(index) {}

    // Closing takes the dialog out of what cancelProgress can pick; its record stays readable.
    ~RecordingProgress() override {
        state_->dialogs[index_].open = false;
        state_->record({.kind = UiCall::Kind::CloseProgress, .dialog = index_});
    }

    void setText(std::string_view text) override {
        state_->dialogs[index_].texts.emplace_back(text);
        state_->record({.kind = UiCall::Kind::ProgressText, .text = std::string(text),
                        .dialog = index_});
    }

    void setPercent(int percent) override {
        state_->dialogs[index_].percents.push_back(percent);
        state_->record({.kind = UiCall::Kind::ProgressPercent, .dialog = index_,
                        .percent = percent});
    }

    // Const for the caller, yet each call changes the shared record: it counts as a poll and uses
    // up one step of a pending delay. An additional poll in the calling code therefore brings the
    // cancel forward. Once the delay is spent, the answer stays true until a new request sets
    // another delay.
    bool cancelled() const override {
        ProgressRecord& dialog = state_->dialogs[index_];
        ++dialog.polls;
        if (!dialog.cancelRequested) return false;
        if (dialog.pollsBeforeCancel > 0) {
            --dialog.pollsBeforeCancel;
            return false;
        }
        return true;
    }

private:
    std::shared_ptr<RecordingUiServices::State> state_;
    // An index and not a reference, because opening another dialog may move the records in memory.
    std::size_t index_;
};

}  // namespace

RecordingUiServices::RecordingUiServices() : state_(std::make_shared<State>()) {}

Answer RecordingUiServices::messageBox(std::string_view text, std::string_view title,
                                       Buttons buttons, Icon icon) {
    Answer answer = defaultButton(buttons);
    if (!state_->answers.empty()) {
        // A queued answer is returned as it is, even when it is none of the buttons shown.
        answer = state_->answers.front();
        state_->answers.pop_front();
    }
    state_->record({.kind = UiCall::Kind::MessageBox, .text = std::string(text),
                    .title = std::string(title), .buttons = buttons, .icon = icon,
                    .answer = answer});
    return answer;
}

void RecordingUiServices::beep() {
    ++state_->beeps;
    state_->record({.kind = UiCall::Kind::Beep});
}

std::unique_ptr<ProgressDialog> RecordingUiServices::openProgress(std::string_view title,
                                                                  std::string_view text,
                                                                  bool cancellable) {
    // Taken before the append, so it is the position of the new record: 0 for the first dialog.
    const std::size_t index = state_->dialogs.size();
    ProgressRecord& dialog = state_->dialogs.emplace_back();
    dialog.title = title;
    dialog.text = text;
    dialog.cancellable = cancellable;
    // The waiting cancel is used up by this dialog even when the dialog is not cancellable; it
    // does not pass on to a later one.
    if (state_->cancelForNext) {
        requestCancel(dialog, *state_->cancelForNext);
        state_->cancelForNext.reset();
    }
    state_->record({.kind = UiCall::Kind::OpenProgress, .text = std::string(text),
                    .title = std::string(title), .dialog = index});
    return std::make_unique<RecordingProgress>(state_, index);
}

bool RecordingUiServices::ask(std::string_view question, std::string_view title) {
    Answer answer = Answer::Yes;
    if (!state_->answers.empty()) {
        answer = state_->answers.front();
        state_->answers.pop_front();
    }
    state_->record({.kind = UiCall::Kind::Ask, .text = std::string(question),
                    .title = std::string(title), .buttons = Buttons::YesNo,
                    .icon = Icon::Question, .answer = answer});
    // Ok counts as yes too, while the log keeps the answer that was queued.
    return answer == Answer::Yes || answer == Answer::Ok;
}

void RecordingUiServices::pause(std::string_view message) {
    state_->record({.kind = UiCall::Kind::Pause, .text = std::string(message)});
}

void RecordingUiServices::countDown(int seconds) {
    // Returns at once; the seconds are logged in the percent field.
    state_->record({.kind = UiCall::Kind::CountDown, .percent = seconds});
}

std::optional<std::string> RecordingUiServices::readDataLine(std::string_view prompt) {
    // With nothing queued the answer is an empty line, not the end of input. A loop that reads
    // until the input ends needs queueEndOfInput, and that end is given once: the read after it
    // takes the next entry or an empty line again.
    std::optional<std::string> line = std::string();
    if (!state_->dataLines.empty()) {
        line = std::move(state_->dataLines.front());
        state_->dataLines.pop_front();
    }
    // An end of input is logged with empty text, just like an empty line; the prompt goes into the
    // title.
    state_->record({.kind = UiCall::Kind::DataLine, .text = line.value_or(""), .title = std::string(prompt)});
    return line;
}

void RecordingUiServices::queueDataLine(std::string line) {
    state_->dataLines.push_back(std::move(line));
}

void RecordingUiServices::queueEndOfInput() { state_->dataLines.push_back(std::nullopt); }

bool RecordingUiServices::controlKeyHeld() { return state_->controlHeld; }

void RecordingUiServices::setControlKeyHeld(bool held) { state_->controlHeld = held; }

std::string RecordingUiServices::chooseFolder(std::string_view title, std::string_view startFolder) {
    std::string folder;
    if (!state_->folders.empty()) {
        folder = std::move(state_->folders.front());
        state_->folders.pop_front();
    }
    // The log holds the start folder, not the folder returned, which is empty when none was
    // queued.
    state_->record({.kind = UiCall::Kind::ChooseFolder, .text = std::string(startFolder), .title = std::string(title)});
    return folder;
}

void RecordingUiServices::queueFolder(std::string folder) { state_->folders.push_back(std::move(folder)); }

void RecordingUiServices::showHelp(int context) {
    // The help context is logged in the percent field.
    state_->record({.kind = UiCall::Kind::Help, .percent = context});
}

void RecordingUiServices::queueAnswer(Answer answer) { state_->answers.push_back(answer); }

std::size_t RecordingUiServices::answersLeft() const { return state_->answers.size(); }

void RecordingUiServices::cancelProgress(int afterPolls) {
    auto& dialogs = state_->dialogs;
    // Searched from the back, so that with nested dialogs the one opened last is cancelled first.
    const auto newestOpen = std::find_if(dialogs.rbegin(), dialogs.rend(),
                                         [](const ProgressRecord& d) { return d.open; });
    if (newestOpen == dialogs.rend()) {
        // A second call before a dialog opens replaces the first.
        state_->cancelForNext = afterPolls;
    } else {
        requestCancel(*newestOpen, afterPolls);
    }
}

// This is the live log: a later UI call may move its entries, so references into it should not be
// kept across one. callsOf returns copies instead.
const std::vector<UiCall>& RecordingUiServices::calls() const { return state_->calls; }

std::vector<UiCall> RecordingUiServices::callsOf(UiCall::Kind kind) const {
    std::vector<UiCall> matching;
    std::copy_if(state_->calls.begin(), state_->calls.end(), std::back_inserter(matching),
                 [kind](const UiCall& call) { return call.kind == kind; });
    return matching;
}

int RecordingUiServices::beeps() const { return state_->beeps; }

std::size_t RecordingUiServices::progressCount() const { return state_->dialogs.size(); }

std::optional<ProgressRecord> RecordingUiServices::progress(std::size_t index) const {
    if (index >= state_->dialogs.size()) return std::nullopt;
    // A copy of the record as it is now; later updates to the dialog do not reach it.
    return state_->dialogs[index];
}

}  // namespace qel::ui
