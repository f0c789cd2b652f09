// The command handlers this library holds, one family a file.
#pragma once

#include "targetgui/command/arguments.h"

namespace qel::targetgui {

// Memory setting (memory_set_commands.cpp).
int cmdSetMemoryByte(Arguments& args);
int cmdSetMemoryWord(Arguments& args);
int cmdSetMemoryHword(Arguments& args);
int cmdSetMemoryDword(Arguments& args);
int cmdSetMemoryLword(Arguments& args);

// Script window (script_file_commands.cpp).
int cmdScript(Arguments& args);
int cmdExit(Arguments& args);
int cmdLogon(Arguments& args);
int cmdLogoff(Arguments& args);

// Settings (setting_commands.cpp).
int cmdRadix(Arguments& args);
int cmdPath(Arguments& args);
int cmdRemovePath(Arguments& args);
int cmdScope(Arguments& args);
int cmdCd(Arguments& args);
int cmdSetTimeout(Arguments& args);

// Aliases (alias_commands.cpp).
int cmdAlias(Arguments& args);
int cmdUnalias(Arguments& args);
int cmdUnaliasAll(Arguments& args);

// Program and system (system_commands.cpp).
int cmdVersion(Arguments& args);
int cmdQuit(Arguments& args);
int cmdExec(Arguments& args);

// Macros (macro_commands.cpp).
int cmdMacro(Arguments& args);
int cmdDelMacro(Arguments& args);
int cmdDelMacroAll(Arguments& args);
int cmdMacroPath(Arguments& args);

// Help (help_command.cpp).
int cmdHelp(Arguments& args);

// Memory dumps (memory_dump_commands.cpp).
int cmdDumpByte(Arguments& args);
int cmdDumpHword(Arguments& args);
int cmdDumpWord(Arguments& args);
int cmdDumpDword(Arguments& args);
int cmdDumpLword(Arguments& args);

// Fill and move (fill_move_commands.cpp).
int cmdFillByte(Arguments& args);
int cmdFillHword(Arguments& args);
int cmdFillWord(Arguments& args);
int cmdFillDword(Arguments& args);
int cmdFillLword(Arguments& args);
int cmdMove(Arguments& args);
int cmdMoveWord(Arguments& args);

// Disassembly (disassembly_commands.cpp).
int cmdDisassemble(Arguments& args);
int cmdNeoDisassemble(Arguments& args);

// Display list (display_list_commands.cpp).
int cmdDisplay(Arguments& args);
int cmdUndisplay(Arguments& args);
int cmdUndisplayAll(Arguments& args);
// The value of every listed expression, up to the first that fails.
void printDisplayList();

// Execution (execution_commands.cpp).
int cmdGo(Arguments& args);
int cmdGoFree(Arguments& args);
int cmdStop(Arguments& args);
int cmdReset(Arguments& args);
int cmdStatus(Arguments& args);
int cmdStep(Arguments& args);
int cmdStepInstruction(Arguments& args);
int cmdOverStep(Arguments& args);
int cmdOverStepInstruction(Arguments& args);
int cmdReturn(Arguments& args);
int cmdReturnInstruction(Arguments& args);

// Utilities (utility_commands.cpp).
int cmdTimeStart(Arguments& args);
int cmdTimeEnd(Arguments& args);
int cmdDate(Arguments& args);
int cmdEcho(Arguments& args);
int cmdPause(Arguments& args);
int cmdSleep(Arguments& args);
int cmdExpress(Arguments& args);

// Registers (register_commands.cpp).
int cmdRegister(Arguments& args);

// Software breakpoints (break_commands.cpp).
int cmdSoftwareBreak(Arguments& args);
int cmdSoftwareBreakClear(Arguments& args);
int cmdSoftwareBreakClearAll(Arguments& args);
int cmdSoftwareBreakDisable(Arguments& args);
int cmdSoftwareBreakDisableAll(Arguments& args);
int cmdSoftwareBreakEnable(Arguments& args);
int cmdSoftwareBreakEnableAll(Arguments& args);

// Runs to a break and waiting for a stop (program_break_commands.cpp).
int cmdGoProgramBreak(Arguments& args);
int cmdGoBreakAt(Arguments& args);
int cmdWait(Arguments& args);

// Memory map, watchdog and time count (map_clock_commands.cpp).
int cmdMap(Arguments& args);
int cmdWatchdogTimer(Arguments& args);
int cmdTimeCountResource(Arguments& args);

// Program information (program_info_commands.cpp).
int cmdSection(Arguments& args);
int cmdModule(Arguments& args);
int cmdFile(Arguments& args);
int cmdDispErrMessage(Arguments& args);
int cmdFunc(Arguments& args);

// The call stack (call_stack_commands.cpp).
int cmdUp(Arguments& args);
int cmdDown(Arguments& args);
int cmdWhere(Arguments& args);

// Symbols, labels and bit symbols (symbol_commands.cpp).
int cmdSymbol(Arguments& args);
int cmdLabel(Arguments& args);
int cmdBit(Arguments& args);

// Breakpoints by source position (source_break_commands.cpp).
int cmdBreakAt(Arguments& args);
int cmdBreakIn(Arguments& args);

// C expressions (c_expression_commands.cpp).
int cmdPrint(Arguments& args);
int cmdSet(Arguments& args);
int cmdDispString(Arguments& args);

// The line assembler (assemble_command.cpp).
int cmdAssemble(Arguments& args);

// The real-time kernel's state (kernel_state_commands.cpp), the use of its
// stacks (kernel_stack_commands.cpp) and its service calls
// (kernel_service_commands.cpp), which kn hands "STK" and "SYS" to.
int cmdKn(Arguments& args);
int measureKernelStacks(Arguments& args);
int callKernelService(Arguments& args);

// Downloads and uploads (load_commands.cpp).
int cmdLoad(Arguments& args);
int cmdLoadMot(Arguments& args);
int cmdLoadHex(Arguments& args);
int cmdLoadSymbol(Arguments& args);
int cmdUploadMot(Arguments& args);
int cmdUploadHex(Arguments& args);
int cmdReload(Arguments& args);

}  // namespace qel::targetgui
