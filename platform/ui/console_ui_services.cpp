/*
 * Serves UI calls in a run that nobody watches, without waiting for a person to confirm anything.
 * Messages, pauses and the bell go to standard error, while the prompt for a data line goes to
 * standard output. A question is a message box with Yes and No, so it is printed and then answered
 * yes. Progress objects ignore what they are told, and work that polls them runs to its end.
 */
#include "platform/ui/console_ui_services.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace qel::ui {
namespace {

class SilentProgress final : public ProgressDialog {
public:
    void setText(std::string_view) override {}
    void setPercent(int) override {}
    bool cancelled() const override { return false; }
};

}  // namespace

Answer ConsoleUiServices::messageBox(std::string_view text, std::string_view title,
                                     Buttons buttons, Icon) {
    // A string_view need not end in a null, so its length is passed as the precision, which must
    // be an int.
    std::fprintf(stderr, "%.*s: %.*s\n", int(title.size()), title.data(), int(text.size()),
                 text.data());
    // Nobody can answer on a console: take the button a dialog would default to.
    switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel: return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel: return Answer::Yes;
    }
    return Answer::Ok;
}

void ConsoleUiServices::beep() { std::fputc('\a', stderr); }

std::unique_ptr<ProgressDialog> ConsoleUiServices::openProgress(std::string_view,
                                                                std::string_view, bool) {
    return std::make_unique<SilentProgress>();
}

bool ConsoleUiServices::ask(std::string_view question, std::string_view title) {
    return messageBox(question, title, Buttons::YesNo, Icon::Question) == Answer::Yes;
}

void ConsoleUiServices::pause(std::string_view message) {
    std::fprintf(stderr, "Pause: %.*s\n", int(message.size()), message.data());
}

void ConsoleUiServices::countDown(int seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

std::optional<std::string> ConsoleUiServices::readDataLine(std::string_view prompt) {
    // On the stream the question before it went to, so that a piped
    // transcript holds the whole prompt in its place.
    std::fprintf(stdout, "%.*s ", int(prompt.size()), prompt.data());
    // The prompt has no newline, so a buffered stream could hold it back while getline waits.
    std::fflush(stdout);
    std::string line;
    // A last line without a newline is still returned, and an empty line gives an empty string,
    // not nullopt.
    if (!std::getline(std::cin, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace qel::ui
