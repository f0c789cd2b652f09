#include "host/srcwin/script_console.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/commands/work_refusal.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/errors/file_error.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/srcwin/appended_file.h"
#include "host/srcwin/script_interpreter.h"
#include "host/srcwin/scri_functions.h"
#include "host/srcwin/script_listing.h"
#include "host/srcwin/script_output.h"
#include "platform/module/missing_entry_point.h"
#include "platform/settings/ascii_case.h"
#include "platform/ui/ui_services.h"
#include "platform/window/target_turn.h"

#include <filesystem>

namespace qel::host {

struct ScriptConsole::Log {
    std::string name;
    AppendedFile file;
};

ScriptConsole::ScriptConsole(ScriptInterpreter& interpreter) : interpreter_(interpreter) {
    scriptOutput().setWindow(this);
}

ScriptConsole::~ScriptConsole() {
    while (interpreter_.openFiles() > 0) interpreter_.close();
    // A log that fails to close is named with the window already gone.
    if (scriptOutput().window() == this) scriptOutput().setWindow(nullptr);
    while (!logs_.empty()) logOff();
}

// ---- output ----------------------------------------------------------------

void ScriptConsole::storeLine(std::string line, bool complete) {
    if (!lineOpen_ && !lines_.empty()) {
        line = lines_.back() + line;
        lines_.pop_back();
    }
    while (lines_.size() >= kMaxOutputLines) lines_.pop_front();
    int logError = 0;
    if (complete && !logs_.empty() && logs_.back()->file) logError = logs_.back()->file.writeLine(line);
    lines_.push_back(std::move(line));
    lineOpen_ = complete;
    if (logError != 0) dropFailedLog(logError);
}

void ScriptConsole::dropFailedLog(int error) {
    // Off the stack before the error shows: the message itself may come
    // through this window's output.
    const std::string name = logs_.back()->name;
    logs_.back()->file.close();
    logs_.pop_back();
    ShowFileError(name, error);
}

void ScriptConsole::append(std::string_view text) {
    if (listener_) listener_(text);
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        if (newline == std::string_view::npos) {
            storeLine(expandScriptTabs(text), false);
            return;
        }
        storeLine(expandScriptTabs(text.substr(0, newline)), true);
        text.remove_prefix(newline + 1);
    }
}

void ScriptConsole::breakLine() {
    if (!lineOpen_) {
        lineOpen_ = true;
        if (listener_) listener_("\n");
    }
}

// ---- logs ------------------------------------------------------------------

bool ScriptConsole::isLogOpen(const std::string& name) const {
    for (const auto& log : logs_) {
        if (settings::equalsIgnoringCase(log->name, name)) return true;
    }
    return false;
}

std::string ScriptConsole::lastClosedLog() const {
    for (auto it = closedLogs_.rbegin(); it != closedLogs_.rend(); ++it) {
        if (!isLogOpen(*it)) return *it;
    }
    return {};
}

const std::string& ScriptConsole::currentLog() const {
    static const std::string none;
    return logs_.empty() ? none : logs_.back()->name;
}

int ScriptConsole::logOpen(const std::string& name) {
    auto log = std::make_unique<Log>();
    log->name = name;
    for (const std::string& closed : closedLogs_) {
        if (settings::equalsIgnoringCase(closed, name)) {
            // A log closed in this window is taken up again where it ended.
            log->file.open(name);
            break;
        }
    }
    if (!log->file) {
        // An existing file this window did not write is never emptied: the
        // name may well be a source file typed by mistake.
        if (!log->file.open(name)) return 0;
        std::error_code error;
        const auto full = std::filesystem::absolute(name, error);
        if (!error) log->name = full.lexically_normal().string();
    }
    logs_.push_back(std::move(log));
    return 1;
}

void ScriptConsole::logOff() {
    if (logs_.empty()) return;
    const std::string name = logs_.back()->name;
    closedLogs_.push_back(name);
    const int error = logs_.back()->file.close();
    logs_.pop_back();
    if (error != 0) ShowFileError(name, error);
}

// ---- scripts ---------------------------------------------------------------

int ScriptConsole::open(const std::string& file) {
    const char* path = nullptr;
    int line = 0;
    if (interpreter_.open(file.c_str()) != 1 || interpreter_.current(&path, &line) != 1) {
        ERR_DispErrMsg();
        return 0;
    }
    shownScript_ = path;
    currentLine_ = line - 1;
    scriptOpen_ = true;
    return 1;
}

void ScriptConsole::follow() {
    const char* path = nullptr;
    int line = 0;
    if (interpreter_.current(&path, &line) != 1) {
        scriptOpen_ = false;
        shownScript_.clear();
        return;
    }
    if (shownScript_ != path) {
        shownScript_ = path;
    } else {
        prompt();
    }
    currentLine_ = line - 1;
}

void ScriptConsole::afterStep(bool succeeded) {
    if (succeeded) return;
    if (coreFunctions().ERR_GetErrID() == script_error::kEndOfFile) {
        interpreter_.close();
    } else {
        ++failures_;
        ERR_DispErrMsg();
    }
}

std::optional<std::string> ScriptConsole::readDataLine() {
    if (reader_) return reader_();
    return ui::uiServices().readDataLine("Enter Command Data:");
}

void ScriptConsole::pause(const std::string& message) {
    if (pause_) {
        pause_(message);
        return;
    }
    ui::uiServices().pause(message);
}

void ScriptConsole::sleep(int seconds) {
    if (seconds == 0) return;
    if (sleep_) {
        sleep_(seconds);
        return;
    }
    ui::uiServices().countDown(seconds);
}

void ScriptConsole::begin() {
    if (started_) started_();
}

void ScriptConsole::end() {
    if (ended_) ended_();
}

void ScriptConsole::run() {
    // The script is the person's work, as a typed line is: it holds the
    // target from its first line to its last (see execute).
    const ScriptOutput::WholeLine whole;
    if (!whole) {
        showRefusedWhileRunning(true);
        return;
    }
    busy_ = true;
    inControl_ = true;
    ERR_SetErrFunc();
    begin();
    while (busy_) {
        if (vqbApp().GetQuitFlag()) break;
        scriptOutput().checkStop();
        // A stop given meanwhile (the window's Stop, a STOP the line's last
        // command took and gave back as it failed) ends the run before its
        // next step, not after it.
        if (!busy_) break;
        const bool succeeded = interpreter_.step() == 1;
        // A command may have switched the routing off.
        ERR_SetErrFunc();
        if (vqbApp().GetQuitFlag()) break;
        if (succeeded) scriptOutput().checkStop();
        afterStep(succeeded);
        follow();
        if (!scriptOpen_) busy_ = false;
        if (busy_ && stopBefore_ && stopBefore_()) busy_ = false;
    }
    busy_ = false;
    inControl_ = false;
    ERR_ClearErrFunc();
    end();
}

void ScriptConsole::step() {
    const ScriptOutput::WholeLine whole;
    if (!whole) {
        showRefusedWhileRunning(true);
        return;
    }
    busy_ = true;
    inControl_ = true;
    ERR_SetErrFunc();
    begin();
    afterStep(interpreter_.step() == 1);
    follow();
    busy_ = false;
    inControl_ = false;
    ERR_ClearErrFunc();
    end();
}

void ScriptConsole::close() {
    if (!scriptOpen_) return;
    interpreter_.close();
    const char* path = nullptr;
    int line = 0;
    if (interpreter_.current(&path, &line) == 1) {
        shownScript_ = path;
        currentLine_ = line - 1;
    } else {
        shownScript_.clear();
        scriptOpen_ = false;
    }
}

int ScriptConsole::execute(const std::string& typed) {
    if (busy_) {
        ERR_Beep();
        return 0;
    }
    if (typed.empty()) return 1;
    const std::string line = typed.substr(0, kMaxScriptLine);
    if (win::targetTurnHeld()) {
        // Started inside that work's pump, the command would send into its
        // exchange and take its reply: refused as on a running target.
        append(line + "\n");
        showRefusedWhileRunning(true);
        prompt();
        return 0;
    }
    ScriptCommands& commands = interpreter_.commands();
    // Bound before anything shows the line as running: a library without
    // the command interpreter gets the binder's message and nothing more.
    try {
        commands.bind();
    } catch (const module::MissingEntryPoint&) {
        return 0;
    }
    ERR_SetErrFunc();
    append(line + "\n");
    busy_ = true;
    begin();
    int result = 0;
    {
        // The whole line is one piece of target work, not each of its
        // exchanges: clients' calls wait until it has returned, and a STOP
        // given between two of its exchanges (a client's Stop_exe, the tool
        // bar's) is the line's and ends it. Taken for certain: nothing holds
        // the turn here, as checked above.
        const ScriptOutput::WholeLine whole;
        result = commands.runCommand(line.c_str());
    }
    busy_ = false;
    if (result != 1) ERR_DispErrMsg();
    prompt();
    ERR_ClearErrFunc();
    end();
    return result == 1 ? 1 : 0;
}

int ScriptConsole::runForeign(const std::string& line, const std::function<int(std::string&)>& parse) {
    ERR_SetErrFunc();
    const bool wasBusy = busy_;
    busy_ = true;
    const std::function<void()> finish = foreignHook_ ? foreignHook_() : std::function<void()>();
    SCRI_Printf("%s\n", line.c_str());
    std::string buffer = line;
    const int result = parse(buffer);
    // A stop of the line stops what runs it too: the person sees one run,
    // whichever of its boxes they end.
    busy_ = wasBusy && busy_;
    if (result == 0) ERR_DispErrMsg();
    SCRI_Printf(">");
    ERR_ClearErrFunc();
    if (finish) finish();
    return result;
}

void ScriptConsole::requestStop() {
    busy_ = false;
    if (coreFunctions().EVT_Cancel) coreFunctions().EVT_Cancel();
}

void ScriptConsole::pressStop() {
    requestStop();
    stopButton_ = true;
}

}  // namespace qel::host
