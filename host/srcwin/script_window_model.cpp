/*
 * Passes typed lines and script commands to one console and keeps the history, the listing with
 * its mark and the recording in step with it. The console's busy flag guards typed lines, history
 * entries, marks and most of the commands in commandEnabled. Run, step and close finish with
 * followScript, which compares the console's shown script with the listing; typed lines do not, so
 * their caller has to do it. File errors are reported here, and callers get only a result value.
 */
#include "host/srcwin/script_window_model.h"

#include "host/frame/app/vqb_core_app.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/errors/file_error.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/profile/user_files.h"
#include "host/srcwin/script_interpreter.h"
#include "platform/system/atomic_file_write.h"
#include "platform/window/target_turn.h"

#include <filesystem>

namespace qel::host {
namespace {

constexpr const char* kSection = "ScriptWindow";
// "Can not open file(%s)." and "Can't open Script File (%s).", each given
// the file and why.
constexpr int kCannotOpenFile = 601;
constexpr int kCannotOpenScript = 2000;

}  // namespace

ScriptWindowModel::ScriptWindowModel(ScriptInterpreter& interpreter)
    : interpreter_(interpreter), console_(interpreter) {
    // The mark matches on line and nesting depth together, so the same line number in a script
    // called from the marked one does not stop the run. It is removed as it is hit, which lets the
    // next run go past that line.
    console_.setStopBefore([this] {
        if (!listing_.isMarked(console_.currentLine(), depth())) return false;
        listing_.removeMark();
        return true;
    });
}

ScriptWindowModel::~ScriptWindowModel() = default;

int ScriptWindowModel::depth() const {
    int levels = 0;
    interpreter_.depth(&levels);
    return levels;
}

// ---- history ---------------------------------------------------------------

bool ScriptWindowModel::savesHistory() const {
    return AfxGetProfileInt(kSection, "SaveCmdHistory", 1, nullptr) != 0;
}

int ScriptWindowModel::historyCount() const {
    return static_cast<int>(
        AfxGetProfileInt(kSection, "HistroyCount", kDefaultHistoryCount, nullptr));
}

bool ScriptWindowModel::addsSameCommand() const {
    return AfxGetProfileInt(kSection, "AddSameCommand", 0, nullptr) != 0;
}

std::filesystem::path ScriptWindowModel::historyFile() const {
    return userFileToWrite(vqbApp().ProfilePath(), historyFileName());
}

std::string ScriptWindowModel::historyFileName() const {
    return AfxGetProfileString(kSection, "HistoryFile", "ScrHist.lst");
}

void ScriptWindowModel::loadHistory() {
    if (!savesHistory()) return;
    const auto file = userFileToRead(vqbApp().ProfilePath(), vqbApp().ProgramFolder(), historyFileName());
    // The load reports failure as text, and an empty string means it succeeded.
    if (const std::string failure = history_.load(file, historyCount()); !failure.empty())
        ERR_DispErrMsg(kCannotOpenFile, failure.c_str());
}

int ScriptWindowModel::saveHistory() {
    // Saving that is switched off counts as success, so a caller that checks the result does not
    // take it for an error.
    if (!savesHistory()) return 1;
    const auto saved = history_.save(historyFile(), historyCount());
    if (saved) return 1;
    ERR_DispErrMsg(2007, saved.failure().c_str(), static_cast<std::uint32_t>(saved.error));
    return 0;
}

// ---- commands --------------------------------------------------------------

EnterResult ScriptWindowModel::runLine(const std::string& text) {
    const std::string line = text.substr(0, kMaxScriptLine);
    if (console_.execute(line) != 1) return EnterResult::Failed;
    return EnterResult::Succeeded;
}

EnterResult ScriptWindowModel::enter(const std::string& text) {
    // Browsing ends before the busy test, so even a refused Enter leaves the history's browsing
    // state.
    history_.stopBrowsing();
    if (console_.busy()) {
        ERR_Beep();
        return EnterResult::Refused;
    }
    if (text.empty()) return EnterResult::Empty;
    const EnterResult result = runLine(text);
    // Only a line that ran without failure reaches the history and the recording. It is cut to
    // kMaxScriptLine just as runLine cuts it, so what is kept is what was executed.
    if (result == EnterResult::Succeeded) {
        const std::string line = text.substr(0, kMaxScriptLine);
        history_.add(line, addsSameCommand());
        record(line);
    }
    return result;
}

EnterResult ScriptWindowModel::runHistoryEntry(std::size_t index) {
    if (console_.busy()) return EnterResult::Refused;
    if (index >= history_.size()) return EnterResult::Empty;
    // The entry is copied out first because add changes the list it comes from. Unlike enter, this
    // adds and records the line before running it, so a repeated command is kept even when it
    // fails this time.
    const std::string line = history_.entries()[index].substr(0, kMaxScriptLine);
    history_.add(line, addsSameCommand());
    record(line);
    return runLine(line);
}

// ---- scripts ---------------------------------------------------------------

void ScriptWindowModel::followScript() {
    if (!console_.scriptOpen()) {
        listing_.clear();
        return;
    }
    // A mark deeper than the current nesting belongs to a script that has ended: one set at depth
    // 2 goes once the depth is back to 1. This comes before the path test, which may return early.
    if (listing_.markedDepth() > depth()) listing_.removeMark();
    const std::string& shown = console_.shownScript();
    // The file is read again only when another script comes to the front, so stepping within one
    // script does not reload its listing.
    if (shown == listing_.path()) return;
    if (std::string failure; !listing_.load(shown, failure)) ERR_DispErrMsg(kCannotOpenScript, failure.c_str());
}

int ScriptWindowModel::open(const std::string& file) {
    if (console_.open(file) != 1) return 0;
    const std::string shown = console_.shownScript();
    // A script that cannot be listed is not left open. Closing it makes the script below it the
    // shown one again, and followScript brings the listing back to that or clears it before the
    // error appears.
    if (std::string failure; !listing_.load(shown, failure)) {
        console_.close();
        followScript();
        ERR_DispErrMsg(kCannotOpenScript, failure.c_str());
        return 0;
    }
    return 1;
}

void ScriptWindowModel::run() {
    console_.run();
    followScript();
}

void ScriptWindowModel::step() {
    console_.step();
    followScript();
}

void ScriptWindowModel::close() {
    console_.close();
    followScript();
}

void ScriptWindowModel::stop() { console_.setBusy(false); }

bool ScriptWindowModel::toggleMark(int line) {
    // A mark needs an idle console and an open script. It is stored with the present depth, which
    // the stop test in the constructor compares.
    if (console_.busy() || !listingMode()) return false;
    return listing_.toggleMark(line, depth());
}

// ---- output and files ------------------------------------------------------

void ScriptWindowModel::clearOutput() {
    console_.clear();
    console_.prompt();
}

std::string ScriptWindowModel::withExtension(const std::string& name, const char* extension) {
    // "run" becomes "run.log" for a log, while "run.txt" and "run." stay as they are. A leading
    // dot does not count as an extension, so ".run" becomes ".run.log".
    if (std::filesystem::path(name).has_extension()) return name;
    return name + extension;
}

int ScriptWindowModel::logOn(const std::string& chosen) {
    std::string name = withExtension(chosen, ".log");
    std::error_code error;
    const auto full = std::filesystem::absolute(name, error);
    // The full, normalised path lets "a.log" and "./a.log" be seen as the same open log. If the
    // path cannot be made absolute, the name is used as given.
    if (!error) name = full.lexically_normal().string();
    if (console_.isLogOpen(name)) {
        ERR_DispErrMsg(2005, name.c_str());
        return 0;
    }
    if (console_.logOpen(name) != 1) {
        ERR_DispErrMsg(2002, name.c_str());
        return 0;
    }
    return 1;
}

int ScriptWindowModel::viewSave(const std::string& name) {
    std::error_code ignored;
    // This has to be asked before the probe, since opening for adding may create the file. After a
    // failed write only a file that was not there before is removed.
    const bool existed = std::filesystem::exists(name, ignored);
    // Opening for adding first keeps the error a file that cannot be opened has always given.
    AppendedFile probe;
    if (const system::FileWriteResult opened = probe.open(name); !opened) {
        ERR_DispErrMsg(2006, opened.failure().c_str());
        return 0;
    }
    probe.close();
    std::string text;
    for (const std::string& line : console_.lines()) text.append(line).append("\n");
    if (const system::FileWriteResult written = system::appendToFile(name, text, system::OtherFiles::Refused);
        !written) {
        if (!existed) std::filesystem::remove(name, ignored);
        ShowFileError(name, written.error);
        return 0;
    }
    return 1;
}

int ScriptWindowModel::recordOn(const std::string& name) {
    if (!record_.open(name)) {
        ERR_DispErrMsg(2000, name.c_str());
        return 0;
    }
    return 1;
}

void ScriptWindowModel::record(const std::string& line) {
    if (!record_) return;
    if (const int error = record_.writeLine(line); error != 0) {
        // The name is taken before the close because the error message needs it afterwards.
        // Closing first also means that the recording is already off while the error is shown.
        const std::string name = record_.path();
        record_.close();
        ShowFileError(name, error);
    }
}

void ScriptWindowModel::recordOff() {
    const std::string name = record_.path();
    if (const int error = record_.close(); error != 0) ShowFileError(name, error);
}

bool ScriptWindowModel::commandEnabled(int id) const {
    namespace c = script_command;
    // Stop is the only command that needs a busy console, and the font can be chosen at any time.
    // The other commands listed need an idle one, and an unknown id is disabled.
    const bool idle = !console_.busy();
    const bool open = console_.scriptOpen();
    switch (id) {
    case c::kOpen: return idle && interpreter_.openFiles() < kMaxOpenScripts;
    // A script's lines would start inside the target work under way.
    case c::kRun:
    case c::kStep: return idle && open && !win::targetTurnHeld();
    case c::kClose: return idle && open;
    case c::kStop: return console_.busy();
    case c::kViewSave:
    case c::kViewClear: return idle && !console_.lines().empty();
    case c::kLogOn: return idle && console_.logCount() < kMaxLogFiles;
    case c::kLogOff: return idle && console_.logCount() > 0;
    case c::kRecordOn: return idle && !recording();
    case c::kRecordOff: return idle && recording();
    case c::kFont: return true;
    default: return false;
    }
}

void ScriptWindowModel::onUpdate(int hint, const std::string& configuredScript) {
    if (hint != 1312) return;
    const bool busy = console_.busy();
    const bool inControl = console_.inControl();
    // The count marks where this script began. With one script open before, the open makes two and
    // a nested script three; stepping goes on until the count is back to one, so the outer script
    // is not run. A quit request ends the loop early.
    const int before = interpreter_.openFiles();
    if (open(configuredScript) == 1) {
        while (interpreter_.openFiles() > before && !vqbApp().GetQuitFlag()) step();
    }
    // Opening and stepping may change both flags, so they are put back even when the open failed.
    console_.setBusy(busy);
    console_.setInControl(inControl);
}

}  // namespace qel::host
