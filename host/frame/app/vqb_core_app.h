// The application object: what the whole program shares and the libraries
// reach through it. One instance per process, reached through vqbApp().
//
// This is the toolkit-free core of the desktop program's application: the
// module handles of the libraries it loaded, the settings file, the options
// of the command line, the one document, the flags the windows and libraries
// test. Start-up and shut-down are named steps (app_startup.h) that the
// desktop program runs in order and tests run without a display. The
// headless session fills the same object, so the command language and the
// script functions find the same things in both.
#pragma once

#include "host/frame/app/command_line.h"
#include "host/frame/app/instance_guard.h"
#include "host/frame/shortcuts/shortcut_keys.h"
#include "host/frame/templates/recent_downloads.h"
#include "host/frame/app/vqb_doc.h"
#include "host/frame/commands/prompt_port.h"
#include "host/frame/templates/vqb_doc_template.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMdiArea;
class QMdiSubWindow;
class QWidget;
struct QMetaObject;

namespace qel::host {
class DefinitionFileSelection;
}  // namespace qel::host

class QEL_EXPORT CVqbCoreApp {
public:
    CVqbCoreApp();
    ~CVqbCoreApp();
    CVqbCoreApp(const CVqbCoreApp&) = delete;
    CVqbCoreApp& operator=(const CVqbCoreApp&) = delete;

    qel::ModuleHandle GetVqbDllInstance() const { return core_; }
    qel::ModuleHandle GetVqbGuiDllInstance() const { return targetGui_; }
    qel::ModuleHandle GetParlexDllInstance() const { return transport_; }
    // Null when no macro engine is loaded.
    qel::ModuleHandle GetYBEngineDllInstance() const { return macroEngine_; }
    // Set by the main frame from the add-in window that owns the hardware
    // events; never loaded or freed by the application.
    qel::ModuleHandle GetHWEventDllInstance() const { return hardwareEvents_; }
    void SetHWEventDllInstance(qel::ModuleHandle module) { hardwareEvents_ = module; }

    // Takes handles loaded elsewhere (the headless session, tests); the
    // application does not free them.
    void SetModules(qel::ModuleHandle core, qel::ModuleHandle targetGui, qel::ModuleHandle transport,
                    qel::ModuleHandle macroEngine);

    // The definition file chosen at start-up; empty before.
    std::string GetDefFilename() const { return definitionFile_; }
    // For programs that choose the definition file themselves (the headless
    // session, tests); empty: every key read from it takes its default.
    void SetDefFilename(std::string path) { definitionFile_ = std::move(path); }

    // The initialisation file every profile helper works on when it is given
    // no file of its own.
    const std::filesystem::path& ProfilePath() const { return profile_; }
    void SetProfileFile(std::filesystem::path profile) { profile_ = std::move(profile); }
    // Places the profile as the options say, under the application name, and
    // hands its path to the core when the core is bound.
    void SetProfilePath();
    // The help file: the program folder and the core's help file name.
    void SetHelpPath();
    const std::string& HelpPath() const { return helpPath_; }

    // The program's own name (the product name once the definition file is
    // read) and the folder of its program file.
    const std::string& ApplicationName() const { return applicationName_; }
    void SetApplicationName(std::string name) { applicationName_ = std::move(name); }
    const std::filesystem::path& ProgramFolder() const { return programFolder_; }
    void SetProgramFolder(std::filesystem::path folder) { programFolder_ = std::move(folder); }

    // The options of the command line (load file, start-up script, edit
    // request, settings folder and name).
    qel::host::CommandLineOptions& Options() { return options_; }
    const qel::host::CommandLineOptions& Options() const { return options_; }
    // Parses the program's arguments (the words after its name).
    void ParseOptions(const std::vector<std::string>& arguments);

    // The main window's platform handle, null while there is none (the
    // headless session has none).
    qel::WindowHandle GetMainWindow() const { return mainWindow_; }
    void SetMainWindow(qel::WindowHandle window) { mainWindow_ = window; }

    // 1 while start-up runs; windows and libraries skip work meant for later.
    int IsInitial() const { return initial_; }
    void SetInitial(int initial) { initial_ = initial; }
    // 1 from the reading of the resume setting to the end of start-up when
    // the setting is on: windows opened then restore their saved state.
    int IsResume() const { return resume_; }
    void SetResume(int resume) { resume_ = resume; }

    // The request to end the program: the command language's exit command and
    // the display of a fatal error set it; start-up and script runs stop at
    // their next look at it.
    void SetQuitFlag(int quit) { quit_ = quit; }
    int GetQuitFlag() const { return quit_; }

    // 1 while the program window shows source lines: steps go by line.
    int SourceStepping() const { return sourceStepping_; }
    void SetSourceStepping(int on) { sourceStepping_ = on; }

    // The one document; null only after the shut-down deleted it.
    CVqbDoc* GetDocument() const { return document_.get(); }
    // The open-document path: `name` is a program's path, one separator and
    // the load kind's digit. The program is downloaded with that kind (a
    // name that is not of that form downloads nothing); the result is the
    // one document either way.
    CVqbDoc* OpenDocumentFile(const char* name);

    // Window kinds. A kind registers once, with a template made here (the
    // caller gives it its window id); its command opens windows through
    // CreateMDIChildFrame. The application owns its templates.
    CVqbDocTemplate* CreateDocTemplate(unsigned resourceId, const QMetaObject* documentClass,
                                       const QMetaObject* frameClass, const QMetaObject* viewClass);
    // The first template with the window id; null when none has it.
    CVqbDocTemplate* GetDocTemplate(long windowId) const;
    // One template for each built-in kind whose classes are registered
    // (built_in_windows.h) and that has none yet, in the kinds' order.
    void CreateWindowTemplates();
    // A new frame and view of the template on the one document: the frame
    // joins the window area, the view is made, the frame's OnCreate and the
    // view's OnInitialUpdate run, the frame takes the template's window id
    // and is shown and activated. 0 when any of that fails (nothing is left
    // behind) or there is no window area.
    int CreateMDIChildFrame(CVqbDocTemplate* docTemplate);
    // Class names are compared without their namespaces.
    // Brings the frame of the first open view whose class name is the
    // class's, case ignored, to the front; 0 when none is open.
    int ActiveMDIChildFrame(const QMetaObject* viewClass);
    // The number of open views whose class name is the class's, case ignored.
    int CountOpenMDIChildFrame(const QMetaObject* viewClass) const;
    // The same by the class's name, for kinds whose classes are not built in.
    int ActiveMDIChildFrameByName(std::string_view viewClass);
    int CountOpenMDIChildFrameByName(std::string_view viewClass) const;
    // 1 when a view of the class name (case ignored) is open: its frame is
    // brought to the front when `activate` is not 0, the view stored when
    // `view` is not null.
    int QueryOpenWindow(const char* viewClass, int activate, QWidget** view);
    // The frame of the first open view whose frame class name is exactly
    // the text; null when none.
    QMdiSubWindow* GetFrameWnd(const char* frameClass) const;
    // The main window's window area; set by the main window while it exists.
    void SetMDIClient(QMdiArea* area) { mdiClient_ = area; }
    QMdiArea* GetMDIClient() const { return mdiClient_; }

    // The dialogs that ask the person for files, a folder, a font, a colour
    // or a line of text. The address stays valid; it asks the port
    // installed (the main window installs Qt's dialogs), nothing while none
    // is. Null uninstalls.
    qel::host::PromptPort& Prompt() { return prompt_; }
    void SetPromptPort(std::shared_ptr<qel::host::PromptPort> port) { prompt_.install(std::move(port)); }
    qel::host::PromptPort* InstalledPromptPort() const { return prompt_.installed(); }

    // Start-up's choice of the definition file and loading of the libraries
    // it names; 1 when the three required ones are loaded. `choose` shows
    // the selection (null when nothing may be asked: the choice stays
    // unmade); `ctrlHeld` forces it.
    using DefinitionChooser = std::function<std::optional<std::string>(
        const qel::host::DefinitionFileSelection&)>;
    int LoadModules(const DefinitionChooser& choose, bool ctrlHeld);

    // Settings a start learns before it knows whether it is the instance
    // that runs (the definition file chosen, where each library went): held
    // until it is, so that a start that hands its request over writes no
    // settings; written at once from then on. WriteHeldStartupWrites writes
    // them (the start goes on, or ends for a reason of its own);
    // DropHeldStartupWrites forgets them (it handed its request over).
    void HoldStartupWrite(std::function<void()> write);
    void WriteHeldStartupWrites();
    void DropHeldStartupWrites();

    // Binds the core's entry points; false after the binder reported a
    // missing one.
    bool BindCoreEntryPoints();

    // The single-instance check the target GUI library's start-up makes: 1
    // when this instance goes on, 0 when it handed its request to the
    // running one and must end.
    long CheckMultiBoot(const char* caption);
    qel::host::InstanceGuard* Instance() { return instance_ ? &*instance_ : nullptr; }
    // The request a second start handed over (or this start's own, to hand
    // over): WriteEditRequest puts the application's edit request and load
    // file into it, ReadEditRequest takes its edit request into the
    // application and returns the line.
    qel::host::HandOverRequest& HandOver() { return handOver_; }
    // The running instance's answer when this start handed its request over.
    std::optional<qel::host::HandOverReply> HandOverOutcome() const { return handOverReply_; }
    void WriteEditRequest();
    int ReadEditRequest();
    // Carries out a request a second start handed over and still waits to
    // hear about: keeps it and raises the second-instance load event (1035)
    // at the main window, whose program window answers the sender through
    // AnswerHandOver (Taken before it carries the request out, or why it
    // will not). With no program window to answer, the sender hears that.
    // 1 when there was a main window to raise the event at.
    int TakeHandOver(qel::host::HandOverRequest request,
                     const std::function<void(qel::host::HandOverReply)>& answer);
    // Answers the sender of the request being carried out; the first answer
    // only counts.
    void AnswerHandOver(qel::host::HandOverReply reply);
    // Lets the next start be the one instance.
    void ReleaseInstance() { instance_.reset(); }
    // Why the target GUI library's start-up did not start the target (no
    // MCU file, no link, the settings cancelled...); empty while nothing
    // failed.
    void NoteTargetStartFailure(std::string reason) { targetStartFailure_ = std::move(reason); }
    const std::string& TargetStartFailure() const { return targetStartFailure_; }

    // The class library's recent-file list has no counterpart here; kept for
    // the target GUI library, which calls it during its start-up.
    void LoadStdProfileSettings(unsigned recentFiles = 4);

    // The program files downloaded most recently, for the File menu.
    qel::host::CRecentDownloadList& RecentDownloads() { return recentDownloads_; }

    // The user's shortcut keys and the accelerator table built from them.
    qel::host::ShortcutKeys& Shortcuts() { return shortcuts_; }
    int LoadShortcutKeys(const char* path) { return path ? shortcuts_.LoadShortcutKeys(path) : 0; }
    int SaveShortcutKeys(const char* path) { return path ? shortcuts_.SaveShortcutKeys(path) : 0; }
    void BuildAccelTable() { shortcuts_.BuildAccelTable(); }
    void DestroyAccelTable() { shortcuts_.DestroyAccelTable(); }
    void CreateAccelTable() { shortcuts_.CreateAccelTable(); }

    // Frees the libraries this application loaded, in the order the
    // shut-down needs: target GUI, core, macro engine, transport. Each name
    // freed is appended to `freed` when given.
    void FreeLibraries(std::vector<std::string>* freed = nullptr);

    // Deletes the document (the last step that may touch it).
    void DeleteDocument();
    // Back to the state of a fresh process, for tests that run start-up
    // more than once in one process.
    void Reset();

private:
    qel::ModuleHandle core_ = nullptr;
    qel::ModuleHandle targetGui_ = nullptr;
    qel::ModuleHandle transport_ = nullptr;
    qel::ModuleHandle macroEngine_ = nullptr;
    qel::ModuleHandle hardwareEvents_ = nullptr;
    // The libraries LoadModules loaded, which the application frees.
    std::vector<std::pair<std::string, qel::ModuleHandle*>> owned_;
    std::string definitionFile_;
    std::filesystem::path profile_;
    std::string helpPath_;
    std::string applicationName_;
    std::filesystem::path programFolder_;
    qel::host::CommandLineOptions options_;
    std::unique_ptr<CVqbDoc> document_;
    std::vector<std::unique_ptr<CVqbDocTemplate>> templates_;
    QMdiArea* mdiClient_ = nullptr;
    qel::host::ForwardingPromptPort prompt_;
    std::optional<qel::host::InstanceGuard> instance_;
    qel::host::HandOverRequest handOver_;
    std::optional<qel::host::HandOverReply> handOverReply_;
    // Tells the sender of the request being carried out; empty once told.
    std::function<void(qel::host::HandOverReply)> handOverAnswer_;
    std::string targetStartFailure_;
    // CheckMultiBoot without the held writes.
    long CheckInstance();
    std::vector<std::function<void()>> heldWrites_;
    bool writesHeld_ = true;
    qel::host::ShortcutKeys shortcuts_;
    qel::host::CRecentDownloadList recentDownloads_;
    qel::WindowHandle mainWindow_ = nullptr;
    int sourceStepping_ = 0;
    int initial_ = 1;
    int resume_ = 0;
    int quit_ = 0;
};

// The one application object of the process.
QEL_EXPORT CVqbCoreApp& vqbApp();
