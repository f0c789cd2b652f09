// UI services for tests: message boxes answer from a queue (OK when empty),
// progress dialogs record what they were told and can be "cancelled".
#pragma once

#include "platform/ui/ui_services.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace qel::test {

// One record is shared by two owners, the list in RecordingUi::progress and the Dialog handed to
// the caller, so a test can still read it after the code under test has destroyed its dialog.
struct ProgressRecord {
    std::string title;
    std::string message;
    bool cancellable = false;
    std::vector<std::string> texts;
    std::vector<int> percents;
    // Set by the test; Dialog::cancelled() reads it afresh on each call, so a change made while
    // the dialog is open is seen at the next poll.
    bool cancelPressed = false;
    bool open = true;
};

class RecordingUi final : public ui::UiServices {
public:
    struct Box {
        std::string text;
        std::string title;
        ui::Buttons buttons;
    };

    ui::Answer messageBox(std::string_view text, std::string_view title, ui::Buttons buttons,
                          ui::Icon) override {
        boxes.push_back({std::string(text), std::string(title), buttons});
        // The box is already recorded here. The fallback ignores `buttons`, so a test that wants
        // another answer than OK must queue it beforehand; queued answers are used up in order,
        // one per box.
        if (answers.empty()) return ui::Answer::Ok;
        const auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void beep() override { ++beeps; }
    std::unique_ptr<ui::ProgressDialog> openProgress(std::string_view title,
                                                     std::string_view message,
                                                     bool cancellable) override {
        auto record = std::make_shared<ProgressRecord>();
        record->title = title;
        record->message = message;
        record->cancellable = cancellable;
        progress.push_back(record);
        return std::make_unique<Dialog>(record);
    }
    bool ask(std::string_view, std::string_view) override { return true; }

    std::vector<Box> boxes;
    std::deque<ui::Answer> answers;
    int beeps = 0;
    std::vector<std::shared_ptr<ProgressRecord>> progress;

private:
    class Dialog final : public ui::ProgressDialog {
    public:
        explicit Dialog(std::shared_ptr<ProgressRecord> record) : record_(std::move(record)) {}
        // Destroying the dialog is what closes it: the record starts with open true and turns
        // false only here.
        ~Dialog() override { record_->open = false; }
        void setText(std::string_view text) override { record_->texts.emplace_back(text); }
        void setPercent(int percent) override { record_->percents.push_back(percent); }
        bool cancelled() const override { return record_->cancelPressed; }

    private:
        std::shared_ptr<ProgressRecord> record_;
    };
};

// Installs a RecordingUi for the lifetime of the object.
class ScopedRecordingUi {
public:
    ScopedRecordingUi() : ui_(std::make_shared<RecordingUi>()) { ui::installUiServices(ui_); }
    // Installs null instead of what was installed before, so these objects must not be nested: the
    // end of an inner one would leave the outer one uninstalled.
    ~ScopedRecordingUi() { ui::installUiServices(nullptr); }
    RecordingUi& operator*() const { return *ui_; }
    RecordingUi* operator->() const { return ui_.get(); }

private:
    std::shared_ptr<RecordingUi> ui_;
};

}  // namespace qel::test
