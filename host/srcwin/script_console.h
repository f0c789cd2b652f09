// The script window without its drawing: the output it holds and logs, the
// log files, the flags that keep a second command from starting, and the
// open, run, step and close of script files and typed commands.
//
// The desktop's script window draws one of these; the headless session uses
// one directly, with the output going to a terminal.
#pragma once

#include "platform/portable_types.h"

#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::host {

class ScriptInterpreter;

inline constexpr std::size_t kMaxOutputLines = 1000;
inline constexpr std::size_t kMaxLogFiles = 8;

class QEL_EXPORT ScriptConsole {
public:
    // Registers itself as the script window until it goes away.
    explicit ScriptConsole(ScriptInterpreter& interpreter);
    ~ScriptConsole();
    ScriptConsole(const ScriptConsole&) = delete;
    ScriptConsole& operator=(const ScriptConsole&) = delete;

    // Called with every text appended to the output, as it arrives.
    void setListener(std::function<void(std::string_view)> listener) {
        listener_ = std::move(listener);
    }

    // Called as a run, a step or a typed command starts and as it ends, so
    // that a window can show that it is busy and offer a stop button.
    void setRunHooks(std::function<void()> started, std::function<void()> ended) {
        started_ = std::move(started);
        ended_ = std::move(ended);
    }
    // Asks the person for a data line; the user-interface services' question
    // unless a window asks in its own place. None when no line will come.
    void setDataLineReader(std::function<std::optional<std::string>()> reader) { reader_ = std::move(reader); }
    std::optional<std::string> readDataLine();
    // A pause and a count-down the running script asks for; the
    // user-interface services' own unless a window shows them itself.
    void setPauseHooks(std::function<void(const std::string&)> pause, std::function<void(int)> sleep) {
        pause_ = std::move(pause);
        sleep_ = std::move(sleep);
    }
    void pause(const std::string& message);
    void sleep(int seconds);

    // Output.
    void append(std::string_view text);
    const std::deque<std::string>& lines() const { return lines_; }
    // The next text starts a line of its own.
    void breakLine();
    // Empties the output; the next text starts a line of its own.
    void clear() {
        lines_.clear();
        lineOpen_ = true;
    }
    void prompt() { append(">"); }

    // Logs: a stack of open files, the newest receiving the completed lines.
    // 1 when the file could be opened.
    int logOpen(const std::string& name);
    void logOff();
    std::size_t logCount() const { return logs_.size(); }
    bool isLogOpen(const std::string& name) const;
    // The newest closed log that is not open again, or empty.
    std::string lastClosedLog() const;
    const std::string& currentLog() const;

    // Scripts. 1 when the file was opened.
    int open(const std::string& file);
    void run();
    // Asked after each step of a run, with the next line known: true ends
    // the run before that line.
    void setStopBefore(std::function<bool()> stop) { stopBefore_ = std::move(stop); }
    void step();
    void close();
    // The steps of scripts that ended in an error, since the console was
    // made; a script's end is none.
    std::size_t failures() const { return failures_; }

    // A typed command: echoed, run through the command language, its error
    // shown in the output; 1 on success. Refused with a beep while busy.
    int execute(const std::string& line);

    // A command line another library runs as if it were typed (a macro
    // program's): echoed and run by `parse` while the window shows itself
    // busy, its error shown in the output, then the prompt and the window
    // ready for the next typed command. `parse`'s result.
    int runForeign(const std::string& line, const std::function<int(std::string&)>& parse);
    // What the window does around such a line: shows itself busy (its own
    // stop dialog, the commands' states) and gives what undoes that and
    // empties and focuses its command field.
    void setForeignHook(std::function<std::function<void()>()> hook) { foreignHook_ = std::move(hook); }

    bool busy() const { return busy_; }
    void setBusy(bool busy) { busy_ = busy; }
    void setInControl(bool inControl) { inControl_ = inControl; }
    bool inControl() const { return inControl_; }
    bool scriptOpen() const { return scriptOpen_; }
    // Set by the stop dialog's button and kept while the window lives.
    bool stopButtonPressed() const { return stopButton_; }
    // What the stop dialog's button does: a stop request, and the flag.
    void pressStop();
    // The running command or script ends after its step and the core's
    // wait is cancelled; the stop-button flag is left as it is, so what
    // runs later (the exit event's handlers under a held close) does not
    // take this stop for the person's.
    void requestStop();

    ScriptInterpreter& interpreter() { return interpreter_; }
    const std::string& shownScript() const { return shownScript_; }
    int currentLine() const { return currentLine_; }

private:
    struct Log;
    void storeLine(std::string line, bool complete);
    // A log the system stopped taking lines: closed, off the stack, named.
    void dropFailedLog(int error);
    void afterStep(bool run);
    void follow();
    void begin();
    void end();

    ScriptInterpreter& interpreter_;
    std::function<void(std::string_view)> listener_;
    std::function<bool()> stopBefore_;
    std::function<void()> started_;
    std::function<void()> ended_;
    std::function<std::optional<std::string>()> reader_;
    std::function<void(const std::string&)> pause_;
    std::function<void(int)> sleep_;
    std::function<std::function<void()>()> foreignHook_;
    std::deque<std::string> lines_;
    bool lineOpen_ = true;  // the last line is complete
    std::vector<std::unique_ptr<Log>> logs_;
    std::vector<std::string> closedLogs_;
    bool busy_ = false;
    bool inControl_ = false;
    bool scriptOpen_ = false;
    bool stopButton_ = false;
    std::string shownScript_;
    int currentLine_ = 0;
    std::size_t failures_ = 0;
};

}  // namespace qel::host
