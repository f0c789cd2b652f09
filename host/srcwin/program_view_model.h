// What the program window adds to a source view, without the toolkit: the
// mode it returns to after a stop, the reaction to a load (breaks removed
// where the target wants that, the start-up symbol shown) and to the core's
// requests to show a function, a file or a frame's caller or callee.
#pragma once

#include "host/frame/app/hand_over_record.h"
#include "host/srcwin/source_view_model.h"

#include <functional>
#include <string>

namespace qel::srcwin {

struct ProgramViewPorts {
    // The view's (virtual) mode change and its move to the program counter.
    std::function<void(std::int32_t)> setDispMode;
    std::function<void()> viewPC;
    std::function<std::int32_t(const char*, std::int32_t)> chgViewSource;
    std::function<std::int32_t(std::uint32_t)> chgViewAddr;
    // Settings: [Program] KEEP_DISPMODE, [INIT] StartupSymbol.
    std::function<std::int32_t()> keepDispMode;
    std::function<std::string()> startupSymbol;
    // Any other setting: section, key, fallback.
    std::function<std::int32_t(const char*, const char*, std::int32_t)> profileInt;
    std::function<std::string(const char*, const char*)> profileString;

    // The main window: the file in its title, its run-state pane (1
    // running), its handle given to the core, brought to the front.
    std::function<void(const std::string&)> setTitleFile;
    std::function<void(int)> setRunState;
    std::function<void()> passMainFrame;
    std::function<void()> activateMain;
    // Puts a downloaded file at the front of the recent downloads.
    std::function<void(const std::string&, std::int32_t loadMode)> addRecent;
    // Empties the cached lists of the label combo boxes.
    std::function<void()> clearComboLists;
    // "<path> was updated. Reload this file?": true for Yes.
    std::function<bool(const std::string&)> askReload;
    // The remembered program downloaded without asking; a file downloaded
    // with a load kind. Nonzero on success.
    std::function<std::int32_t()> autoLoad;
    std::function<std::int32_t(const std::string&, std::int32_t)> loadFile;
    // A second start's hand-over: true when it asks to edit a file; the
    // edit served (and the request cleared); the file it asks to load
    // (loaded first when it asks for both).
    std::function<bool()> takeEditRequest;
    std::function<void()> openEditFile;
    std::function<std::string()> handOverLoadFile;
    // Tells the second start what becomes of its request.
    std::function<void(qel::host::HandOverReply)> answerHandOver;
};

class QEL_EXPORT ProgramViewModel {
public:
    ProgramViewModel(const qel::host::CoreFunctions& core, SourceViewModel& view,
                     ProgramViewPorts ports);

    // The display mode last chosen with a mode command; 1 after creation.
    std::int32_t menuMode = kDisasmMode;

    // After a stop, reset or step: back to the chosen mode where the
    // setting asks for it and the program counter allows it, then to the
    // program counter.
    void StopReaction();
    // After a load: every break removed when the target asks for that
    // (service 1031), source mode; the view then re-reads its lines and
    // shows the start-up symbol.
    void LoadReaction();
    void ShowStartupSymbol();
    // A request for a line of a file (hints 1017 to 1020): the line shown
    // and selected, or its address in disassembly mode.
    void RequestReaction(std::uint16_t line, const char* file, std::uint32_t address);
    // After the view re-read its lines at a load: the program file's time,
    // the recent downloads and the main window's title; the target reset
    // unless the setting or the load kind says otherwise.
    void LoadFinished();
    // A load begins: the view's own reaction first; true when the program
    // window takes part (no source file is being edited).
    void LoadBegins(bool noEdits);
    // Before a run and when the main window is activated: offers to reload
    // a program file that changed on disk since it was loaded.
    void ReloadCheck();
    // A second start handed over an edit or load request.
    void HandOver();
    // The column layout of this view as the start layout of all source views.
    void WriteLayout();

    // Modification time (seconds) of the program file at the last load.
    std::int64_t loadTime;
    // While a load the program window started or saw begin is under way,
    // no reload check or hand-over load starts.
    static bool reloadInProgress;

private:
    static std::int32_t contextTop(std::int32_t line) { return line <= 1 ? 0 : line - 1; }
    void setScope(std::uint32_t pc);
    void showError() const;

    const qel::host::CoreFunctions& core_;
    SourceViewModel& view_;
    ProgramViewPorts ports_;
};

}  // namespace qel::srcwin
