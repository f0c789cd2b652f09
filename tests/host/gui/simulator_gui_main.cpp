// host_simulator_gui_tests <class> [Qt Test options]: runs the one Qt Test
// class named, so that each class keeps a process, an application and a
// simulator of its own as when it was a program by itself.
#include "host/frame/app/counting_application.h"
#include "tests/host/gui/simulator_gui_tests.h"

#include <cstdio>
#include <string_view>
#include <vector>

namespace {

struct NamedClass {
    std::string_view name;
    int (*run)(int argc, char** argv);
};

constexpr NamedClass kClasses[] = {
    {"StopBox", qel::host::test::runStopBoxTests},
    {"CommandsDuringWork", qel::host::test::runCommandsDuringWorkTests},
    {"CwatchTip", qel::host::test::runCwatchTipTests},
    {"CustomWindowMenu", qel::host::test::runCustomWindowMenuTests},
    {"ViewsInWork", qel::host::test::runViewsInWorkTests},
    {"StandaloneStart", qel::host::test::runStandaloneStartTests},
    {"DownloadProgress", qel::host::test::runDownloadProgressTests},
    {"SourceChangedOnDisk", qel::host::test::runSourceChangedOnDiskTests},
    {"ScriptWindowByKeyboard", qel::host::test::runScriptWindowByKeyboardTests},
    {"ToolEntryHint", qel::host::test::runToolEntryHintTests},
    {"PersonAndClients", qel::host::test::runPersonAndClientsTests},
    {"ToolBarFollowsWork", qel::host::test::runToolBarFollowsWorkTests},
    {"PersonsStop", qel::host::test::runPersonsStopTests},
    {"CustomWindowInput", qel::host::test::runCustomWindowInputTests},
    {"CustomWindowFromCommand", qel::host::test::runCustomWindowFromCommandTests},
    {"TargetTurnGate", qel::host::test::runTargetTurnGateTests},
    {"LoadStop", qel::host::test::runLoadStopTests},
    {"QuitDuringWork", qel::host::test::runQuitDuringWorkTests},
    {"MacroWaitStop", qel::host::test::runMacroWaitStopTests},
    {"UploadFailure", qel::host::test::runUploadFailureTests},
    {"ClickDuringClientReads", qel::host::test::runClickDuringClientReadsTests},
    {"CommandsDuringClientReads", qel::host::test::runCommandsDuringClientReadsTests},
    {"WindowCommandsUnderWork", qel::host::test::runWindowCommandsUnderWorkTests},
    {"RunFromStartUpCode", qel::host::test::runRunFromStartUpCodeTests},
};

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s <class> [Qt Test options]; the classes:", program);
    for (const NamedClass& named : kClasses) std::fprintf(stderr, " %.*s", int(named.name.size()), named.name.data());
    std::fprintf(stderr, "\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage(argv[0]);
    const std::string_view wanted = argv[1];
    for (const NamedClass& named : kClasses) {
        if (named.name != wanted) continue;
        // Qt Test reads its options from the arguments after the class name.
        std::vector<char*> rest{argv[0]};
        rest.insert(rest.end(), argv + 2, argv + argc);
        rest.push_back(nullptr);
        int restCount = int(rest.size()) - 1;
        // The desktop's own application object, which counts each delivery.
        qel::host::CountingApplication application(restCount, rest.data());
        return named.run(restCount, rest.data());
    }
    return usage(argv[0]);
}
