// Everything commands print, every data line they ask for, stop checks,
// pauses, and the opening and closing of script and log files go through
// here to the one script window, when there is one.
#pragma once

#include "platform/portable_types.h"
#include "platform/window/target_turn.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qel::host {

class ScriptConsole;
class ScriptInterpreter;

class QEL_EXPORT ScriptOutput {
public:
    // Appends to the script window's output while echo is on; else nothing.
    void print(std::string_view text);
    void setEcho(bool on) { echo_ = on; }
    bool echo() const { return echo_; }

    // The next input line: the running script's next line, else one asked of
    // the person; empty without a script window; null when the person's
    // input has ended (the asking command ends as on a cancel).
    const char* readLine();
    // Pumps pending messages; true when the running command or script was
    // asked to stop.
    bool checkStop();

    // The target's turn, held by a command line for its whole length: the
    // person's line or a script run from the window, or an automation
    // client's Cmd_parse. Other work waits until the line has returned, and a
    // STOP given meanwhile is the line's: it ends the line (a script run from
    // it included) at its next check, and the target, if it runs, is stopped
    // once the line has returned. Refused (false) to a handler delivered below
    // other target work, as any target work is.
    class WholeLine {
    public:
        WholeLine() {
            if (turn_) ++lines();
        }
        ~WholeLine() {
            if (turn_) --lines();
        }
        WholeLine(const WholeLine&) = delete;
        WholeLine& operator=(const WholeLine&) = delete;
        explicit operator bool() const { return static_cast<bool>(turn_); }
        // True while such a line runs.
        static bool running() { return lines() > 0; }

    private:
        static int& lines();
        const win::TargetTurn turn_;
    };
    void printWhenStopped(const char* text);
    void pause(const char* message);
    void sleep(int seconds);
    void openScript(const char* file, bool noRun);
    void closeScript();
    void openLog(const char* name);
    void closeLog();
    bool stopButtonPressed() const;

    // Macro programs run with no script window too (a custom window's
    // handler, a program resumed at start-up): the Stop command asks the
    // running ones to stop, and the request holds until the last has ended.
    void programStarted() { ++programs_; }
    void programEnded();
    bool programRunning() const { return programs_ > 0; }
    void requestProgramStop() { programStop_ = programRunning(); }
    bool programStopRequested() const;

    ScriptConsole* window() const { return window_; }
    void setWindow(ScriptConsole* window) { window_ = window; }

private:
    ScriptConsole* window_ = nullptr;
    bool echo_ = true;
    std::string typedLine_;
    int programs_ = 0;
    bool programStop_ = false;
};

QEL_EXPORT ScriptOutput& scriptOutput();

// The process's one script interpreter, reaching the libraries through the
// application's module handles.
QEL_EXPORT ScriptInterpreter& scriptInterpreter();

}  // namespace qel::host
