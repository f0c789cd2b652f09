/*
 * Routes command input and output, stop checks and log or script file requests to the current
 * script window, with fallbacks for when there is none. Input comes from the innermost script
 * while the window is in control, then from enclosing scripts, then from the person. A
 * long-running command has to call checkStop() repeatedly, since that call delivers the messages
 * through which a stop arrives. One shared instance holds the window pointer, the echo switch and
 * the count of running macro programs.
 */
#include "host/srcwin/script_output.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/app/held_close.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/app/run_state.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_interpreter.h"
#include "platform/settings/ascii_case.h"
#include "platform/ui/ui_services.h"
#include "platform/window/message_pump.h"
#include "platform/window/target_turn.h"

#include <ctime>
#include <filesystem>

namespace qel::host {
namespace {

constexpr std::size_t kMaxDataLine = 2047;

// "MMDDhhmm.log" from the local time.
std::string timeStampedLogName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[32];
    // tm_mon counts from 0, hence the + 1: month 3, day 5 at 14:07 gives "03051407.log".
    std::snprintf(name, sizeof name, "%02d%02d%02d%02d.log", local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
    return name;
}

}  // namespace

void ScriptOutput::print(std::string_view text) {
    if (window_ && echo_) window_->append(text);
}

const char* ScriptOutput::readLine() {
    // Each failed read closes one script level, so the loop climbs outward until a script yields a
    // line or none is left open.
    for (;;) {
        if (!window_) return "";
        if (!(window_->scriptOpen() && window_->inControl())) break;
        const char* data = nullptr;
        if (window_->interpreter().getData(&data) == 1 && data) return data;
        // The innermost script has ended: an enclosing one, or else the
        // person, supplies the line.
        closeScript();
        if (!window_->scriptOpen()) break;
    }
    auto typed = window_->readDataLine();
    if (!typed) return nullptr;
    // Kept in a member because the caller gets a bare pointer into it; the next typed line
    // overwrites that text.
    typedLine_ = std::move(*typed);
    if (typedLine_.size() > kMaxDataLine) typedLine_.resize(kMaxDataLine);
    print(typedLine_ + "\n");
    return typedLine_.c_str();
}

// One count for the whole process, raised only by holders that got the turn, so a refused one
// never makes running() true.
int& ScriptOutput::WholeLine::lines() {
    static int lines = 0;
    return lines;
}

bool ScriptOutput::checkStop() {
    // A held close of the desktop waits for what runs here to return, with
    // or without a script window.
    const auto closing = [this] {
        if (!closeHeld()) return false;
        if (window_) window_->breakLine();
        return true;
    };
    // A STOP given to the line that holds the target (the tool bar's, a
    // client's Stop_exe) ends it, and a script it runs, as the STOP button
    // does; the target, if it runs, is stopped once the line has returned.
    const auto stopped = [this] {
        if (!WholeLine::running() || !win::stopRequested()) return false;
        if (window_) {
            window_->breakLine();
            window_->setBusy(false);
        }
        return true;
    };
    // Asked once before pumping, so a stop already requested is seen even when the queue is empty.
    if (closing() || stopped()) return true;
    win::MessagePump& pump = win::messagePump();
    while (!pump.queueEmpty()) {
        pump.pumpPending();
        if (closing() || stopped()) return true;
        // A pumped message may have detached the window, so the pointer is tested again after each
        // round.
        if (!window_) return false;
        // No longer busy after pumping means the run was called off meanwhile; the rest of the
        // line is dropped too.
        if (!window_->busy()) {
            window_->breakLine();
            return true;
        }
    }
    return false;
}

void ScriptOutput::printWhenStopped(const char* text) {
    std::int32_t state = 0;
    VQB_Check_run(&state, 0);
    // While the target is in any other state, neither the text nor the prompt appears.
    if (state != kTargetStopped) return;
    print(std::string(text) + "\n");
    print(">");
}

void ScriptOutput::pause(const char* message) {
    if (window_) {
        window_->pause(message);
        return;
    }
    ui::uiServices().pause(message);
}

void ScriptOutput::sleep(int seconds) {
    if (seconds == 0) return;
    if (window_) {
        window_->sleep(seconds);
        return;
    }
    ui::uiServices().countDown(seconds);
}

void ScriptOutput::openScript(const char* file, bool noRun) {
    if (!window_) return;
    if (window_->open(file ? file : "") == 1 && !noRun) window_->run();
}

void ScriptOutput::closeScript() {
    if (!window_) return;
    if (!window_->scriptOpen()) {
        ERR_DispErrMsg(2001);
        return;
    }
    window_->close();
}

void ScriptOutput::openLog(const char* given) {
    if (!window_) return;
    if (window_->logCount() >= kMaxLogFiles) {
        ERR_DispErrMsg(2003);
        return;
    }
    std::string name = given ? given : "";
    if (name.empty()) {
        name = window_->lastClosedLog();
        // Only the last path component is searched for a dot: "run" and "a.b/run" gain ".log",
        // "run.txt" stays as it is.
        if (name.empty()) name = timeStampedLogName();
    } else if (std::filesystem::path(name).filename().string().find('.') == std::string::npos) {
        name += ".log";
    }
    std::error_code error;
    // Only an existing file is compared with the open logs, by its absolute, normalized path, so
    // that "x.log" and "./x.log" count as the same one. A new file keeps the name as given.
    if (std::filesystem::exists(name, error)) {
        const auto full = std::filesystem::absolute(name, error);
        if (!error) name = full.lexically_normal().string();
        if (window_->isLogOpen(name)) {
            ERR_DispErrMsg(2005, name.c_str());
            return;
        }
    }
    if (window_->logOpen(name) != 1) ERR_DispErrMsg(2002, name.c_str());
}

void ScriptOutput::closeLog() {
    if (!window_) return;
    if (window_->logCount() == 0) {
        ERR_DispErrMsg(2004);
        return;
    }
    window_->logOff();
}

void ScriptOutput::programEnded() {
    if (programs_ > 0) --programs_;
    // The request is dropped with the last program, otherwise the next one started would be told
    // to stop at once.
    if (programs_ == 0) programStop_ = false;
}

bool ScriptOutput::programStopRequested() const { return programStop_ || closeHeld(); }

bool ScriptOutput::stopButtonPressed() const {
    return window_ && window_->stopButtonPressed();
}

ScriptOutput& scriptOutput() {
    static ScriptOutput output;
    return output;
}

ScriptInterpreter& scriptInterpreter() {
    static ScriptInterpreter interpreter(libraryScriptCommands());
    return interpreter;
}

}  // namespace qel::host
