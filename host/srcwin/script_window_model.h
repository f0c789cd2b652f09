// The script window without its drawing: the console it shows, the typed
// commands' history, the listing of the open script with its marked line,
// the command recording, saving the output, and which of its commands can
// be chosen.
#pragma once

#include "host/srcwin/appended_file.h"
#include "host/srcwin/command_history.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_listing.h"
#include "platform/portable_types.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace qel::host {

class ScriptInterpreter;

// The window's command ids.
namespace script_command {
inline constexpr int kOpen = 42700;
inline constexpr int kRun = 42701;
inline constexpr int kStop = 42702;
inline constexpr int kStep = 42703;
inline constexpr int kClose = 42704;
inline constexpr int kViewSave = 42705;
inline constexpr int kLogOn = 42706;
inline constexpr int kLogOff = 42707;
inline constexpr int kRecordOn = 42708;
inline constexpr int kRecordOff = 42709;
inline constexpr int kViewClear = 42300;
inline constexpr int kFont = 42000;
}  // namespace script_command

inline constexpr int kMaxOpenScripts = 10;

// What became of a line entered in the command edit.
enum class EnterResult { Refused, Empty, Failed, Succeeded };

class QEL_EXPORT ScriptWindowModel {
public:
    explicit ScriptWindowModel(ScriptInterpreter& interpreter);
    ~ScriptWindowModel();
    ScriptWindowModel(const ScriptWindowModel&) = delete;
    ScriptWindowModel& operator=(const ScriptWindowModel&) = delete;

    ScriptConsole& console() { return console_; }
    const ScriptConsole& console() const { return console_; }
    CommandHistory& history() { return history_; }
    const ScriptListing& listing() const { return listing_; }

    // The settings of section "ScriptWindow".
    bool savesHistory() const;
    int historyCount() const;
    bool addsSameCommand() const;
    // "HistoryFile", kept in the folder of the user's files: where the
    // history is written (it is read from where the user kept it before too).
    std::string historyFileName() const;
    std::filesystem::path historyFile() const;
    void loadHistory();
    // 1 on success; a failure shows 2007 with the system's error number.
    int saveHistory();

    // The command edit's Enter; a refusal beeps.
    EnterResult enter(const std::string& text);
    // A double click on history entry `index`: moved to the end and run.
    EnterResult runHistoryEntry(std::size_t index);

    // The lower view lists the script while one is open.
    bool listingMode() const { return console_.scriptOpen(); }
    int open(const std::string& file);
    void run();
    void step();
    void close();
    // The stop command: the run ends after the current step.
    void stop();
    // A double click on a listing line.
    bool toggleMark(int line);
    // Brings the listing to the innermost open script; call after anything
    // that may have opened or closed one.
    void followScript();

    // Output and files. 1 on success; failures show their error.
    void clearOutput();
    // Log On with the chosen name (".log" added without an extension);
    // 2005 when that log is open already, 2002 when it cannot be opened.
    int logOn(const std::string& chosen);
    // Adds the output's lines to the file: 2006 when it cannot be opened for
    // adding, 210 with the system's reason when the lines cannot be written
    // (the file then stays as it was).
    int viewSave(const std::string& name);
    int recordOn(const std::string& name);
    void recordOff();
    bool recording() const { return static_cast<bool>(record_); }
    // A chosen name without an extension gets `extension`.
    static std::string withExtension(const std::string& name, const char* extension);

    bool commandEnabled(int id) const;

    // Update hints: 1312 runs the configured script to its end and leaves
    // the busy state as it found it; others change nothing here.
    void onUpdate(int hint, const std::string& configuredScript);

private:
    EnterResult runLine(const std::string& text);
    int depth() const;

    // Adds a command that ran to the record file; a refused line ends the
    // recording with its error.
    void record(const std::string& line);

    ScriptInterpreter& interpreter_;
    ScriptConsole console_;
    CommandHistory history_;
    ScriptListing listing_;
    AppendedFile record_;
};

}  // namespace qel::host
