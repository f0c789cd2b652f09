// The Qt Test classes of host_simulator_gui_tests: each runs the real
// start-up over a fresh qelvarsim, and each is a ctest test of its own,
// chosen by name on the program's command line.
#pragma once

namespace qel::host::test {

int runStopBoxTests(int argc, char** argv);
int runCommandsDuringWorkTests(int argc, char** argv);
int runCwatchTipTests(int argc, char** argv);
int runCustomWindowMenuTests(int argc, char** argv);
int runViewsInWorkTests(int argc, char** argv);
int runStandaloneStartTests(int argc, char** argv);
int runDownloadProgressTests(int argc, char** argv);
int runSourceChangedOnDiskTests(int argc, char** argv);
int runScriptWindowByKeyboardTests(int argc, char** argv);
int runToolEntryHintTests(int argc, char** argv);
int runPersonAndClientsTests(int argc, char** argv);
int runToolBarFollowsWorkTests(int argc, char** argv);
int runPersonsStopTests(int argc, char** argv);
int runCustomWindowInputTests(int argc, char** argv);
int runCustomWindowFromCommandTests(int argc, char** argv);
int runTargetTurnGateTests(int argc, char** argv);
int runLoadStopTests(int argc, char** argv);
int runQuitDuringWorkTests(int argc, char** argv);
int runMacroWaitStopTests(int argc, char** argv);
int runUploadFailureTests(int argc, char** argv);
int runClickDuringClientReadsTests(int argc, char** argv);
int runCommandsDuringClientReadsTests(int argc, char** argv);
int runWindowCommandsUnderWorkTests(int argc, char** argv);
int runRunFromStartUpCodeTests(int argc, char** argv);

}  // namespace qel::host::test
