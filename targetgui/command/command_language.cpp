/*
 * Turns one line of text into a handler call or a macro run, and carries the alias and macro
 * tables between the settings and memory. A line goes through parse, which splits it, looks the
 * first word up as alias, then command, then macro, and returns the result of what it ran. The
 * state sits in the single object behind commandLanguage(), so nested macro lines share its
 * tables, depth count and restriction. init has to bind the core before the tables are loaded,
 * since loading and saving call through core().
 */
#include "targetgui/command/command_language.h"

#include "host/frame/errors/err_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/module/missing_entry_point.h"
#include "platform/system/regular_file.h"
#include "platform/module/module.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/core_functions.h"
#include "targetgui/command/line_splitter.h"

#include <algorithm>
#include <filesystem>
#include <array>
#include <cstring>

namespace qel::targetgui {
namespace {

// The settings reader fills buffers of this size.
constexpr std::size_t kSettingText = 1024;
// The MCU description's number of hexadecimal digits of an address.
constexpr std::int32_t kAddressDigitsQuery = 264;

using MacroEngineEntry = int (*)(const char* file, int argc, char** argv);

// Only a regular file: opening a FIFO named as a script would wait for a writer.
bool fileReadable(const std::string& name) {
    std::string reason;
    return bool(system::openRegularFile(name, reason));
}

// Keeps count of nested macro runs for the life of one run.
class NestingLevel {
public:
    // The count is held by reference, so the destructor lowers the caller's own counter on every
    // way out, exceptions included. A copy would lower it twice for one raise, hence the deleted
    // copies.
    explicit NestingLevel(int& depth) : depth_(depth) { ++depth_; }
    ~NestingLevel() { --depth_; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

private:
    int& depth_;
};

}  // namespace

CommandLanguage& commandLanguage() {
    static CommandLanguage language;
    return language;
}

// An empty word passes, as all_of is true for an empty range; loadMacros tests for emptiness
// itself. "mem_1" passes, "../x" does not.
bool isPlainWord(std::string_view word) {
    return std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

bool isReservedWord(std::string_view word) {
    if (std::find(kScriptKeywords.begin(), kScriptKeywords.end(), word) != kScriptKeywords.end())
        return true;
    return commandLanguage().findCommandRow(word).has_value();
}

std::optional<std::size_t> CommandLanguage::findCommandRow(std::string_view word) const {
    for (std::size_t i = 0; i < kCommandRows.size(); ++i) {
        const CommandRow& row = kCommandRows[i];
        // Without the emptiness test an empty word would match "move", the first row that has no
        // abbreviation.
        if (row.name == word || (!row.abbreviation.empty() && row.abbreviation == word)) return i;
    }
    return std::nullopt;
}

// Aliases come first, so an alias named like a command hides that command. An alias holds a row
// index, so one look-up is enough and aliases cannot chain.
std::optional<std::size_t> CommandLanguage::resolve(std::string_view word) const {
    if (const auto* alias = aliases_.find(word)) return alias->value;
    return findCommandRow(word);
}

int CommandLanguage::parse(char* line) {
    const char* start = line;
    while (*start == ' ' || *start == '\t') ++start;
    if (*start == '\0' || *start == '\n') return 1;

    // The length counts leading blanks but not the newline; a longer line is a syntax error
    // without reaching the splitter.
    const std::size_t length = std::strcspn(line, "\n");
    Arguments args;
    // Comparing rows rather than text lets an alias of print count as print. The row must exist:
    // were it missing, both sides would be empty for an unknown word and compare equal.
    const auto printRow = findCommandRow("print");
    const bool split = length <= kMaxLineLength && splitLine(line, args, [&](std::string_view word) {
                           return resolve(word) == printRow;
                       });
    if (!split) {
        ERR_SetErrMsg(cmd_error::kSyntax);
        return 0;
    }

    const std::string_view word = args[0];
    if (const auto row = resolve(word)) {
        const CommandRow& command = kCommandRows[*row];
        // The flag is only handed on here; parse does not compare it with the running state.
        args.whileRunning = command.whileRunning;
        if (!command.handler) {
            ERR_SetErrMsg(cmd_error::kNotSupported);
            return 0;
        }
        return command.handler(args);
    }
    if (const auto* macro = macros_.find(word)) {
        // The entry may go while the macro runs (a macro can delete macros).
        const MacroTable::Entry copy = *macro;
        return runMacro(copy, args);
    }
    ERR_SetErrMsg(cmd_error::kUnknownCommand);
    return 0;
}

// A nested call drops its own mode and runs under the outer one, so a macro's lines cannot widen
// the limits. Only the outermost call lifts the restriction, after its line has finished or
// thrown.
int CommandLanguage::parseRestricted(char* line, RestrictedMode mode) {
    if (restricted_) return parse(line);
    restricted_ = std::move(mode);
    struct Lift {
        std::optional<RestrictedMode>& mode;
        ~Lift() { mode.reset(); }
    } lift{restricted_};
    return parse(line);
}

bool CommandLanguage::mayWrite(const std::string& path) const {
    return !restricted_ || pathUnderRoots(path, restricted_->fileRoots);
}

// Resolves the path to where a write would land, then compares it with each resolved root. Any
// failure to resolve the path answers false; a root that cannot be resolved is skipped and the
// others still count.
bool pathUnderRoots(const std::string& path, const std::vector<std::string>& roots) {
    constexpr int kMaxLinks = 40;
    std::error_code error;
    std::filesystem::path named = std::filesystem::absolute(path, error);
    if (error) return false;
    // A link whose target does not exist yet is where a write would go.
    for (int hop = 0; std::filesystem::is_symlink(std::filesystem::symlink_status(named, error)); ++hop) {
        // Forty links are followed and a further one is refused, which also ends a circle of
        // links.
        if (hop == kMaxLinks) return false;
        const auto target = std::filesystem::read_symlink(named, error);
        if (error) return false;
        // A relative target counts from the link's folder: /work/out pointing to ../log/a becomes
        // /work/../log/a, which the later canonical step reduces to /log/a.
        named = target.is_absolute() ? target : named.parent_path() / target;
    }
    const auto target = std::filesystem::weakly_canonical(named, error);
    if (error) return false;
    for (const auto& root : roots) {
        const auto base = std::filesystem::weakly_canonical(root, error);
        if (error || base.empty()) continue;
        if (target == base && std::filesystem::is_regular_file(base, error)) return true;
        // Compares whole path components: for the root /work/out, /work/out/a gives "a" and
        // passes, while /work/outer/a gives "../outer/a" and fails, though its text begins with
        // the root's. A folder root itself gives "." and is refused.
        const auto relative = target.lexically_relative(base);
        if (!relative.empty() && *relative.begin() != ".." && relative != ".") return true;
    }
    return false;
}

// Tries the current folder first, then the macro path: module "init" with path "/m" means init.p,
// then /m/init.p. The error names the last file tried.
int CommandLanguage::runMacro(const MacroTable::Entry& macro, Arguments& args) {
    std::string file = macro.value + ".p";
    if (!fileReadable(file)) {
        const std::string& path = macroPath();
        file = path.empty() ? macro.value + ".p" : path + "/" + macro.value + ".p";
        if (!fileReadable(file)) {
            ERR_SetErrMsg(cmd_error::kFileNotFound, file.c_str());
            return 0;
        }
    }
    const ModuleHandle engine = vqbApp().GetYBEngineDllInstance();
    auto* const run =
        engine ? reinterpret_cast<MacroEngineEntry>(module::findEntryPoint(engine, "LoadMacroCommand"))
               : nullptr;
    if (!run) {
        ERR_SetErrMsg(cmd_error::kNotSupported);
        return 0;
    }
    // Depths 0 to 15 pass, so sixteen runs can be active at once. The test precedes the raise, so
    // a refused run leaves the count alone.
    if (macroDepth_ >= kMaxMacroNesting) {
        ERR_SetErrMsg(cmd_error::kNestTooDeep, static_cast<std::uint32_t>(kMaxMacroNesting));
        return 0;
    }
    // Needs its name: an unnamed temporary would be destroyed before the macro runs.
    const NestingLevel level(macroDepth_);
    return run(file.c_str(), args.argc(), args.argv.data());
}

const std::string& CommandLanguage::macroPath() {
    // An empty path read from the settings is cached too, as the optional then holds an empty
    // string; only reset() causes another read.
    if (!macroPath_) {
        std::array<char, kSettingText> buffer{};
        core().ENV_Read_MacroPath(buffer.data());
        buffer.back() = '\0';
        macroPath_ = std::string(buffer.data());
    }
    return *macroPath_;
}

void CommandLanguage::setMacroPath(std::string path) { macroPath_ = std::move(path); }

// Stores the row index, so the command must be a full name or abbreviation from the table, not
// another alias.
int CommandLanguage::addAlias(std::string_view name, std::string_view command) {
    const auto row = findCommandRow(command);
    if (!row) {
        ERR_SetErrMsg(cmd_error::kNotACommand);
        return 0;
    }
    if (!aliases_.add(name, *row)) {
        ERR_SetErrMsg(cmd_error::kTooManyAliases);
        return 0;
    }
    return 1;
}

int CommandLanguage::addMacro(std::string_view name, std::string_view module) {
    // Refuses names that resolve would find first, since such a macro could never be reached.
    if (aliases_.find(name) || findCommandRow(name)) {
        ERR_SetErrMsg(cmd_error::kNotACommand);
        return 0;
    }
    if (!macros_.add(name, std::string(module))) {
        ERR_SetErrMsg(cmd_error::kTooManyAliases);
        return 0;
    }
    return 1;
}

void CommandLanguage::loadAliases() {
    std::array<char, kSettingText> name{};
    std::array<char, kSettingText> command{};
    int next = 0;
    // The last argument is 0 for the first entry and 1 after it, taken from addAlias's result. A
    // refused alias therefore ends the loading.
    while (core().ENV_Read_ALIAS(name.data(), command.data(), next)) {
        name.back() = command.back() = '\0';
        next = addAlias(name.data(), command.data());
        if (!next) break;
    }
}

void CommandLanguage::loadMacros() {
    std::array<char, kSettingText> name{};
    std::array<char, kSettingText> module{};
    int next = 0;
    while (core().ENV_Read_MACRO(name.data(), module.data(), next)) {
        name.back() = module.back() = '\0';
        // A settings file may only name macros the macro command could have
        // made: a module of letters, digits and "_" stays inside the current
        // folder and the macro path.
        const std::string_view nameText = name.data();
        const std::string_view moduleText = module.data();
        const bool acceptable = !nameText.empty() && isPlainWord(nameText) &&
                                !isReservedWord(nameText) && !moduleText.empty() &&
                                isPlainWord(moduleText);
        // Set before the add, so a skipped entry still moves the walk on; only a refusal by
        // addMacro ends it.
        next = 1;
        if (acceptable && !addMacro(nameText, moduleText)) break;
    }
}

// Aliases load first because addMacro checks names against them.
void CommandLanguage::loadTables() {
    aliases_.clear();
    loadAliases();
    ERR_SetErrMsg(0);
    macros_.clear();
    loadMacros();
    ERR_SetErrMsg(0);
}

int CommandLanguage::init() {
    try {
        bindFirstTable();
    } catch (const module::MissingEntryPoint&) {
        return 0;
    }
    // Loading and the width query call core pointers, so the first table must be bound by now. If
    // the second binding fails, init returns 0 with the tables already filled.
    loadTables();
    running_ = false;
    addressWidth_ = core().IN1_Get_mcu_info(kAddressDigitsQuery);
    try {
        bindSecondTable();
    } catch (const module::MissingEntryPoint&) {
        return 0;
    }
    return 1;
}

// The mode is 0 for the first entry, 1 for later ones and 2 to close: three aliases give 0, 1, 1,
// 2. An empty table makes one call with null names and mode 0. The table is emptied even when a
// write fails.
int CommandLanguage::saveAliases() {
    bool ok = true;
    if (aliases_.size() == 0) {
        ok = core().ENV_Write_ALIAS(nullptr, nullptr, 0) != 0;
    } else {
        std::int32_t mode = 0;
        for (const auto& alias : aliases_.entries()) {
            // Saves the full name, so an alias made for "db" is written as "dumpbyte" and does not
            // depend on row numbers.
            const std::string command(kCommandRows[alias.value].name);
            if (!core().ENV_Write_ALIAS(alias.name.c_str(), command.c_str(), mode)) {
                ok = false;
                break;
            }
            mode = 1;
        }
        if (ok) core().ENV_Write_ALIAS(nullptr, nullptr, 2);
    }
    aliases_.clear();
    return ok ? 1 : 0;
}

// Follows the same mode sequence as saveAliases, with the module name as the value.
int CommandLanguage::saveMacros() {
    bool ok = true;
    if (macros_.size() == 0) {
        ok = core().ENV_Write_MACRO(nullptr, nullptr, 0) != 0;
    } else {
        std::int32_t mode = 0;
        for (const auto& macro : macros_.entries()) {
            if (!core().ENV_Write_MACRO(macro.name.c_str(), macro.value.c_str(), mode)) {
                ok = false;
                break;
            }
            mode = 1;
        }
        if (ok) core().ENV_Write_MACRO(nullptr, nullptr, 2);
    }
    macros_.clear();
    return ok ? 1 : 0;
}

int CommandLanguage::saveTables() {
    // Shut-down may follow a start-up that could not bind the core.
    if (!core().ENV_Write_ALIAS || !core().ENV_Write_MACRO) return 0;
    // When the aliases fail, the macros are neither written nor emptied.
    if (!saveAliases()) return 0;
    return saveMacros();
}

// The values repeat the member initialisers in the class and have to change with them. Dropping
// the macro path makes the next macroPath() read the settings again.
void CommandLanguage::reset() {
    aliases_.clear();
    macros_.clear();
    running_ = false;
    upDown_ = 0;
    addressWidth_ = 6;
    macroPath_.reset();
    macroDepth_ = 0;
    targetState_ = {};
}

}  // namespace qel::targetgui
