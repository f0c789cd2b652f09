/*
 * Routes the application's own commands to the ports, the macro engine and the help service.
 * BuildCustomWindowMenu fills the file list that the custom-window handlers index, so until it has
 * run those commands do nothing. Script commands instead look their file up in the profile on each
 * run. The handlers that addTo registers hold a plain pointer to this object, which must therefore
 * outlive their use by the router.
 */
#include "host/frame/commands/application_commands.h"

#include "host/frame/commands/command_table.h"
#include "host/frame/lists/custom_commands.h"
#include "platform/module/proc_binder.h"
#include "platform/ui/ui_services.h"

namespace qel::host {
namespace {

// Help that opens the help file at its start (the contents).
constexpr int kHelpContentsContext = 0;

}  // namespace

// Asked afresh each time, so the custom-window commands follow an engine that is loaded or
// unloaded later.
bool ApplicationCommands::macroEngineLoaded() const { return ports_.macroEngine && ports_.macroEngine(); }

void ApplicationCommands::BuildCustomWindowMenu() {
    // Cleared first, so that without an engine or a profile the old files cannot be run, and the
    // port below is told of an empty menu.
    customWindowFiles_.clear();
    std::vector<lists::ListEntry> shown;
    if (macroEngineLoaded() && ports_.profile) shown = lists::customWindowMenu(ports_.profile());
    // The position in this list is the command number: the third entry shown is run by id 40002.
    for (const auto& entry : shown) customWindowFiles_.push_back(entry.path);
    if (ports_.customWindowsChanged) ports_.customWindowsChanged(shown);
}

void ApplicationCommands::runCustomWindow(std::uint32_t n) const {
    // Ids are registered for 256 slots however few files there are. With three files, n = 3 is
    // enabled while the engine is loaded but stops here.
    if (n >= customWindowFiles_.size()) return;
    lists::runCustomWindow(customWindowFiles_[n]);
}

void ApplicationCommands::runScriptCommand(std::uint32_t k) const {
    if (!ports_.profile) return;
    // Looked up before the script window is touched, so a key without a script opens no window.
    const auto file = lists::scriptCommandFile(ports_.profile(), int(k));
    if (!file) return;
    // The window's command goes first, then the file is handed to the script window.
    if (ports_.runCommand) ports_.runCommand(kCmdScriptWindow);
    if (ports_.openScript) ports_.openScript(*file);
}

void ApplicationCommands::addTo(CommandRouter& router) {
    // Each turn registers one id in both blocks: n = 0 gives 40000 and 40256, n = 255 gives 40255
    // and 40511. The handlers capture n by value, since the loop variable is gone when they run.
    for (std::uint32_t n = 0; n < kCustomCommandCount; ++n) {
        router.add(kCmdFirstCustomWindow + n,
                   {[this, n] { runCustomWindow(n); }, [this] { return macroEngineLoaded(); }, {}});
        // A script command always has its handler: an entry that is not
        // there simply runs nothing.
        router.add(kCmdFirstScriptCommand + n, {[this, n] { runScriptCommand(n); }, {}, {}});
    }
    router.add(kCmdMacroWindow, {[this] {
                                     using Create = int (*)(std::int32_t);
                                     const ModuleHandle engine = macroEngineLoaded() ? ports_.macroEngine() : nullptr;
                                     // The entry point is looked up on each run and called only
                                     // when found.
                                     if (auto create = reinterpret_cast<Create>(
                                             module::findEntryPoint(engine, "CreateMDIChildFrame")))
                                         create(std::int32_t(kCmdMacroWindow));
                                 },
                                 {},
                                 {}});
    router.add(kCmdCustomWindowOption, {[this] {
                                            if (ports_.customWindowList) ports_.customWindowList();
                                            // The dialog is modal, so the list is read again only
                                            // after the user has finished editing it.
                                            BuildCustomWindowMenu();
                                        },
                                        {},
                                        {}});
    router.add(kCmdEnvCustomize, {[this] {
                                      if (ports_.customize) ports_.customize();
                                  },
                                  {},
                                  {}});
    router.add(kCmdEnvStartUp, {[this] {
                                    if (ports_.startUp) ports_.startUp();
                                },
                                {},
                                {}});
    router.add(kCmdEnvInit, {[this] {
                                 using EnvInit = int (*)();
                                 EnvInit init = nullptr;
                                 try {
                                     // Fills `init` from the target's GUI module or throws;
                                     // leaving in the handler keeps a null `init` from being
                                     // called below.
                                     module::ProcBinder(init, ports_.targetGui ? ports_.targetGui() : nullptr,
                                                        "VqbOnEnvInit");
                                 } catch (const module::MissingEntryPoint&) {
                                     return;  // the binder has said so
                                 }
                                 init();
                             },
                             [this] { return ports_.stopped && ports_.stopped(); },
                             {}});
    router.add(kCmdMake, {[this] {
                              if (ports_.make) ports_.make();
                          },
                          {},
                          {}});
    router.add(kCmdAbout, {[this] {
                               if (ports_.about) ports_.about();
                           },
                           {},
                           {}});
    // Captures nothing, so the same handler can be copied into both routes.
    const auto contents = [] { ui::uiServices().showHelp(kHelpContentsContext); };
    router.add(kCmdHelpIndex, {contents, {}, {}});
    router.add(kCmdHelpContents, {contents, {}, {}});
    router.add(kCmdHelpActiveWindow, {[this] {
                                          // Without the port the topic falls back to 1000, the
                                          // main window's.
                                          const std::uint32_t topic =
                                              ports_.activeHelpTopic ? ports_.activeHelpTopic() : kMainWindowHelpTopic;
                                          ui::uiServices().showHelp(int(topic));
                                      },
                                      {},
                                      {}});
}

}  // namespace qel::host
