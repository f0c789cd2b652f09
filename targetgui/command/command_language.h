// The command language's state, once per library: the alias and macro
// tables, the target-running flag, the call-frame counter, the address width
// and the macro search path. Reached through commandLanguage().
#pragma once

#include "targetgui/command/arguments.h"
#include "targetgui/command/ascii_case.h"
#include "targetgui/command/command_table_rows.h"
#include "targetgui/command/name_table.h"
#include "targetgui/command/target_command_state.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::targetgui {

// Aliases stand for a row of the command table (its index).
using AliasTable = NameTable<std::size_t>;
// Macros name the module (file name without ".p") that runs them.
using MacroTable = NameTable<std::string>;

inline constexpr int kMaxMacroNesting = 16;
inline constexpr std::size_t kMaxMacroPath = 1023;

// What a line run for a macro program may reach: system commands only
// through the listed first words and never through a shell, files written
// only beneath the roots, and no script file left behind to run later
// outside these limits.
struct RestrictedMode {
    std::vector<std::string> fileRoots;       // folders, and single files
    std::vector<std::string> systemCommands;  // allowed first words
};

// True when the path, its links resolved as far as it exists, lies beneath
// one of the roots (a folder, or exactly a file the roots name).
bool pathUnderRoots(const std::string& path, const std::vector<std::string>& roots);

class CommandLanguage {
public:
    // Start-up: binds the core, loads aliases and macros, reads the address
    // width. 1, or 0 when a core entry point is missing.
    int init();
    // Writes aliases then macros back and empties both tables; 1 when both
    // were written.
    int saveTables();
    // Empties both tables and fills them from the settings file, clearing the
    // error the end of each list leaves.
    void loadTables();
    // A core event; 1 for the codes the command language reacts to.
    int happen(std::int32_t code);

    // One line; the handler's result, 1 for an empty line.
    int parse(char* line);
    // One line in the restricted mode; everything the line runs (macros and
    // their command lines included) keeps the outermost restriction.
    int parseRestricted(char* line, RestrictedMode mode);
    // The restriction in force, or null.
    const RestrictedMode* restricted() const { return restricted_ ? &*restricted_ : nullptr; }
    // True when a command may write a file at the path.
    bool mayWrite(const std::string& path) const;

    // Look-ups by the rules of the command word.
    std::optional<std::size_t> findCommandRow(std::string_view word) const;
    std::optional<std::size_t> resolve(std::string_view word) const;

    // Alias and macro rules; 1, or 0 with the error set.
    int addAlias(std::string_view name, std::string_view command);
    int addMacro(std::string_view name, std::string_view module);
    AliasTable& aliases() { return aliases_; }
    MacroTable& macros() { return macros_; }

    // The cached search path of macro modules, read on first use.
    const std::string& macroPath();
    void setMacroPath(std::string path);

    bool targetRunning() const { return running_; }
    std::int32_t upDownCounter() const { return upDown_; }
    std::int32_t setUpDownCounter(std::int32_t value) { return upDown_ = value; }
    int addressWidth() const { return addressWidth_; }
    TargetCommandState& targetState() { return targetState_; }

    // How deep macro runs are nested right now.
    int macroDepth() const { return macroDepth_; }

    // Test hooks: back to the state of a freshly loaded library.
    void reset();

private:
    int runMacro(const MacroTable::Entry& macro, Arguments& args);
    void loadAliases();
    void loadMacros();
    int saveAliases();
    int saveMacros();
    void clearUpDown();

    AliasTable aliases_;
    MacroTable macros_;
    bool running_ = false;
    std::int32_t upDown_ = 0;
    int addressWidth_ = 6;
    std::optional<std::string> macroPath_;
    int macroDepth_ = 0;
    TargetCommandState targetState_;
    std::optional<RestrictedMode> restricted_;
};

CommandLanguage& commandLanguage();

// Words that may name an alias or a macro: ASCII letters, digits and "_".
bool isPlainWord(std::string_view word);
// A script keyword or a command's name or abbreviation.
bool isReservedWord(std::string_view word);

}  // namespace qel::targetgui
