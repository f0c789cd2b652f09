// The command words of the command language, searched in this order: each
// word's full name, its abbreviation, the handler and whether the command may
// run while the target program runs.
//
// A row whose handler is null names a command whose handler this library
// does not hold yet; the interpreter answers it as not supported.
#pragma once

#include "targetgui/command/command_handlers.h"

#include <array>
#include <string_view>

namespace qel::targetgui {

// One line of the command table. Code elsewhere refers to a row by its index: resolve returns it,
// and an alias stores it as its value. The index holds only for the running program, because
// aliases are saved under the command's name and looked up again when loaded.
struct CommandRow {
    // Compared whole and with case: "dumpbyte" matches, while "dumpb" and "DumpByte" do not. The
    // view owns no text, so it has to point at something that lives as long as the table, such as
    // a literal.
    std::string_view name;
    std::string_view abbreviation;  // empty when the command has none
    // Called by parse with the split line, the command word included as the first argument; its
    // result becomes the result of parse.
    CommandHandler handler;
    // Copied by parse into the arguments before the handler runs: 1 for "dumpbyte", 0 for "go".
    // Changing it alters what the handler is told, not whether parse calls it.
    int whileRunning;
};

// The first matching row wins, and each row is tested by name and abbreviation together, so an
// earlier abbreviation would hide a later full name; keep every word unique across both columns.
// The size must follow the rows: too many do not compile, while too few leave blank rows at the
// end whose empty name matches an empty word and whose handler is null. Rows may change places
// between builds, since saved aliases carry names, but "print" has to stay because parse looks it
// up to choose how a line is split.
inline constexpr std::array<CommandRow, 100> kCommandRows{{
    {"dumpbyte", "db", cmdDumpByte, 1},
    {"dumphword", "dh", cmdDumpHword, 1},
    {"dumpword", "dw", cmdDumpWord, 1},
    {"dumpdword", "dd", cmdDumpDword, 1},
    {"dumplword", "dl", cmdDumpLword, 1},
    {"setmemorybyte", "mb", cmdSetMemoryByte, 1},
    {"setmemoryword", "mw", cmdSetMemoryWord, 1},
    {"setmemoryhword", "mh", cmdSetMemoryHword, 1},
    {"setmemorydword", "md", cmdSetMemoryDword, 1},
    {"setmemorylword", "ml", cmdSetMemoryLword, 1},
    {"fillbyte", "fb", cmdFillByte, 1},
    {"fillword", "fw", cmdFillWord, 1},
    {"fillhword", "fh", cmdFillHword, 1},
    {"filldword", "fd", cmdFillDword, 1},
    {"filllword", "fl", cmdFillLword, 1},
    {"move", "", cmdMove, 0},
    {"moveword", "movew", cmdMoveWord, 0},
    {"assemble", "a", cmdAssemble, 1},
    {"disassemble", "da", cmdDisassemble, 1},
    {"neodisassemble", "nda", cmdNeoDisassemble, 1},
    {"go", "g", cmdGo, 0},
    {"gofree", "gf", cmdGoFree, 0},
    {"stop", "", cmdStop, 1},
    {"reset", "", cmdReset, 0},
    {"status", "", cmdStatus, 1},
    {"step", "s", cmdStep, 0},
    {"stepinstruction", "si", cmdStepInstruction, 0},
    {"overstep", "o", cmdOverStep, 0},
    {"overstepinstruction", "oi", cmdOverStepInstruction, 0},
    {"return", "ret", cmdReturn, 0},
    {"returninstruction", "reti", cmdReturnInstruction, 0},
    {"softwarebreak", "sb", cmdSoftwareBreak, 1},
    {"softwarebreakclear", "sbc", cmdSoftwareBreakClear, 1},
    {"softwarebreakclearall", "sbca", cmdSoftwareBreakClearAll, 1},
    {"softwarebreakdisable", "sbd", cmdSoftwareBreakDisable, 1},
    {"softwarebreakdisableall", "sbda", cmdSoftwareBreakDisableAll, 1},
    {"softwarebreakenable", "sbe", cmdSoftwareBreakEnable, 1},
    {"softwarebreakenableall", "sbea", cmdSoftwareBreakEnableAll, 1},
    {"script", "", cmdScript, 1},
    {"exit", "", cmdExit, 1},
    {"echo", "", cmdEcho, 1},
    {"pause", "", cmdPause, 1},
    {"logon", "", cmdLogon, 1},
    {"logoff", "", cmdLogoff, 1},
    {"radix", "", cmdRadix, 1},
    {"alias", "", cmdAlias, 1},
    {"unalias", "", cmdUnalias, 1},
    {"unaliasall", "", cmdUnaliasAll, 1},
    {"version", "ver", cmdVersion, 1},
    {"breakin", "", cmdBreakIn, 0},
    {"breakat", "", cmdBreakAt, 0},
    {"module", "mod", cmdModule, 1},
    {"symbol", "sym", cmdSymbol, 1},
    {"label", "", cmdLabel, 1},
    {"bit", "", cmdBit, 1},
    {"file", "", cmdFile, 1},
    {"up", "", cmdUp, 0},
    {"down", "", cmdDown, 0},
    {"func", "", cmdFunc, 1},
    {"where", "", cmdWhere, 0},
    {"print", "", cmdPrint, 0},
    {"set", "", cmdSet, 0},
    {"_dispstring", "", cmdDispString, 1},
    {"path", "", cmdPath, 1},
    {"removepath", "", cmdRemovePath, 1},
    {"date", "", cmdDate, 1},
    {"help", "h", cmdHelp, 1},
    {"scope", "", cmdScope, 1},
    {"express", "exp", cmdExpress, 1},
    {"sleep", "", cmdSleep, 1},
    {"display", "disp", cmdDisplay, 0},
    {"undisplay", "udisp", cmdUndisplay, 0},
    {"undisplayall", "udispall", cmdUndisplayAll, 0},
    {"quit", "", cmdQuit, 1},
    {"cd", "", cmdCd, 1},
    {"section", "sec", cmdSection, 1},
    {"macro", "", cmdMacro, 1},
    {"delmacro", "", cmdDelMacro, 1},
    {"delmacroall", "", cmdDelMacroAll, 1},
    {"macropath", "mpath", cmdMacroPath, 1},
    {"_disperrmessage", "_disperrmsg", cmdDispErrMessage, 1},
    {"reload", "", cmdReload, 0},
    {"_timestart", "", cmdTimeStart, 0},
    {"_timeend", "", cmdTimeEnd, 0},
    {"_settimeout", "", cmdSetTimeout, 1},
    {"exec", "", cmdExec, 1},
    {"map", "", cmdMap, 0},
    {"wait", "", cmdWait, 1},
    {"goprogrambreak", "gpb", cmdGoProgramBreak, 0},
    {"gobreakat", "gba", cmdGoBreakAt, 0},
    {"watchdogtimer", "wdt", cmdWatchdogTimer, 0},
    {"_timecountresource", "_timecntres", cmdTimeCountResource, 0},
    {"load", "l", cmdLoad, 0},
    {"loadmot", "lm", cmdLoadMot, 0},
    {"loadhex", "lh", cmdLoadHex, 0},
    {"loadsymbol", "ls", cmdLoadSymbol, 0},
    {"uploadmot", "um", cmdUploadMot, 0},
    {"uploadhex", "uh", cmdUploadHex, 0},
    {"register", "r", cmdRegister, 0},
    {"kn", "", cmdKn, 0},
}};

// Words that belong to the script interpreter and can never name an alias or
// a macro.
inline constexpr std::array<std::string_view, 6> kScriptKeywords{
    "if", "else", "endi", "while", "endw", "break"};

}  // namespace qel::targetgui
