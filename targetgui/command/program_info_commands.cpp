/*
 * Answers the commands that list sections, modules, source files and functions, or bring one file
 * or function into view. The listings walk the core's symbol data with a first call and then next
 * calls, printing as they go and polling SCRI_CheckStop so that a long list can be broken off.
 * cmdFile and cmdFunc list when they get no argument; otherwise they look the name up, hand the
 * place found to the core and raise an event for it.
 */
#include "core/symbols/function_piece_texts.h"
#include "core/symbols/native_path.h"
#include "host/frame/errors/err_functions.h"
#include "host/srcwin/scri_functions.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/command_language.h"
#include "core/debuginfo/cv_function.h"
#include "targetgui/command/core_codes.h"
#include "targetgui/command/core_functions.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qel::targetgui {
namespace {

constexpr std::int32_t kSectionWidthQuery = 297;
constexpr std::int32_t kFileChanged = 1018;
constexpr std::size_t kModuleLineLength = 70;
constexpr int kSectionColumn = 7;

// The file name and extension of a path.
std::string baseName(const std::string& path) {
    // Either separator counts, whichever comes last, so src\lib/main.c gives main.c.
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char* orBlank(const char* text) { return text && *text ? text : " "; }

}  // namespace

int cmdSection(Arguments& args) {
    if (args.argc() != 1) return fail(cmd_error::kSyntax);
    const char* name = nullptr;
    const char* module = nullptr;
    const char* type = nullptr;
    const char* spare1 = nullptr;
    const char* spare2 = nullptr;
    std::uint32_t start = 0;
    std::uint32_t size = 0;
    // This call both tests that there is a section and fetches it; the loop's first pass prints
    // that result and only later passes ask for the next.
    if (!core().LOAD_GetSecInfo(&name, &module, &type, &start, &size, &spare1, &spare2, kWalkFirst)) return 0;
    const long width = std::clamp<long>(core().IN1_Get_mcu_info(kSectionWidthQuery), 1, 16);
    const long filler = std::max<long>(kSectionColumn - width, 0);
    char header[128];
    char row[128];
    // The column widths are known only at run time, so the format strings are themselves
    // formatted, with %% leaving a single % behind. A width of 6 gives a filler of 1 and turns
    // each row number into %06X%-1s, seven columns to match the header's %-6s%-1s.
    std::snprintf(header, sizeof header, "%%-20s%%-20s%%-5s%%-%lds%%-%lds %%-%lds%%-%lds %%-%lds%%-%lds\n",
                  width, filler, width, filler, width, filler);
    std::snprintf(row, sizeof row, "%%-20s%%-20s%%-5s%%0%ldX%%-%lds %%0%ldX%%-%lds %%0%ldX%%-%lds\n", width,
                  filler, width, filler, width, filler);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    SCRI_Printf(header, "NAME", "MODULE", "TYPE", "START", "", "END", "", "SIZE", "");
    for (std::int32_t mode = kWalkFirst;; mode = kWalkNext) {
        if (mode == kWalkNext &&
            !core().LOAD_GetSecInfo(&name, &module, &type, &start, &size, &spare1, &spare2, kWalkNext)) {
            break;
        }
        // Empty sections are left out, which also keeps the end address below from falling under
        // the start: 0x400 with size 0x100 ends at 0x4FF.
        if (size != 0) {
            // The string from toNativePath lives until this call returns, so the pointer orBlank
            // passes through is valid here; one saved in an earlier statement would dangle.
            SCRI_Printf(row, orBlank(name), orBlank(core::toNativePath(module ? module : "").c_str()),
                        type ? type : "", start, "",
                        start + size - 1, "", size, "");
        }
        if (SCRI_CheckStop() == 1) return 1;
    }
#pragma GCC diagnostic pop
    ERR_SetErrMsg(0);
    return 1;
}

int cmdModule(Arguments& args) {
    if (args.argc() != 1) return fail(cmd_error::kSyntax);
    std::size_t sum = 0;
    for (std::int32_t mode = kWalkFirst;; mode = kWalkNext) {
        const char* stored = core().LOAD_GetOBJname(mode);
        if (!stored) break;
        const std::string name = core::toNativePath(stored);
        sum += name.size();
        // The sum leaves out the spaces. After 40 characters, a name of 30 still fits at exactly
        // 70, and one of 31 starts a new line.
        if (sum > kModuleLineLength) {
            SCRI_Printf("\n%s ", name.c_str());
            sum = 0;
        } else {
            SCRI_Printf("%s ", name.c_str());
        }
        if (SCRI_CheckStop() == 1) break;
    }
    SCRI_Printf("\n");
    ERR_SetErrMsg(0);
    return 1;
}

namespace {

int listFiles() {
    bool anyUnit = false;
    for (std::int32_t mode = kWalkFirst;; mode = kWalkNext) {
        const char* unit = core().LOAD_GetOBJname(mode);
        if (!unit) break;
        anyUnit = true;
        const std::string unitName = unit;
        SCRI_Printf("[%s]\n", core::toNativePath(unitName).c_str());
        for (std::int32_t sourceMode = kWalkFirst;; sourceMode = kWalkNext) {
            const char* source = core().LOAD_GetSRCname2(unitName.c_str(), sourceMode);
            if (!source) break;
            const std::string sourceName = source;
            const char* full = core().LOAD_GetFullPath(sourceName.c_str());
            SCRI_Printf("  %s\n", core::toNativePath(full && *full ? full : sourceName.c_str()).c_str());
            if (SCRI_CheckStop() == 1) return 1;
        }
    }
    if (!anyUnit) return fail(kNoSymbolInformation);
    ERR_SetErrMsg(0);
    return 1;
}

// Looks for the argument by its file name alone, dropping any folder typed before it. A source
// matches only if its own file name is equal, case included, and the core accepts the full path
// for it; the first match ends the walk.
int showFile(const char* argument) {
    const std::string wanted = baseName(argument);
    const char* fullPath = core().LOAD_GetFullPath(wanted.c_str());
    if (!fullPath) return 0;
    const std::string full = fullPath;
    bool anyUnit = false;
    for (std::int32_t mode = kWalkFirst;; mode = kWalkNext) {
        const char* unit = core().LOAD_GetOBJname(mode);
        if (!unit) break;
        anyUnit = true;
        const std::string unitName = unit;
        for (std::int32_t sourceMode = kWalkFirst;; sourceMode = kWalkNext) {
            const char* source = core().LOAD_GetSRCname2(unitName.c_str(), sourceMode);
            if (!source) break;
            const std::string sourceName = source;
            if (baseName(sourceName) == wanted &&
                core().LOAD_IsValidFullPath(sourceName.c_str(), full.c_str()) == 1) {
                core().EVT_SetFile(1, full.c_str(), 0);
                if (core().EVT_Happen(kFileChanged) != 1) return 0;
                // Set only once the event has succeeded; cmdGoBreakAt falls back on the current
                // source when it is given no file.
                core().LOAD_SetNowSrc(sourceName.c_str());
                return 1;
            }
            if (SCRI_CheckStop() == 1) return 1;
        }
    }
    if (!anyUnit) return fail(kNoSymbolInformation);
    ERR_SetErrMsg(cmd_error::kFileNotFound, argument);
    return 0;
}

}  // namespace

int cmdFile(Arguments& args) {
    if (!argumentCount(args, 0, 1)) return 0;
    return args.argc() == 1 ? listFiles() : showFile(args[1]);
}

// The arguments are neither counted nor read, so extra ones cause no error.
int cmdDispErrMessage(Arguments&) {
    ERR_AllDispErrMsg();
    return 1;
}

}  // namespace qel::targetgui

namespace qel::targetgui {
namespace {

constexpr std::int32_t kFunctionShown = 1017;

void listFunctions() {
    CCppDB* database = core().GetCppDB();
    if (!database) return;
    std::uint32_t unit = 0;
    const char* name = nullptr;
    for (bool more = database->GetFirstCompUnit(&unit, &name); more;
         more = database->GetNextCompUnit(&unit, &name)) {
        SCRI_Printf("[%s]\n", core::toNativePath(name ? name : "").c_str());
        std::uint32_t id = 0;
        std::vector<core::PrintedFunction> printed;
        for (bool function = database->GetFirstFunc(unit, &id); function; function = database->GetNextFunc(&id)) {
            const CVFunction* record = database->ID2Func(id);
            if (!record || record->IsArtificial()) continue;
            const char* signature = core().Mangle_demangle(record);
            printed.push_back({signature ? signature : "", record->GetLowAddr()});
        }
        // Functions are gathered for the whole unit first because distinctFunctionTexts takes the
        // complete list, each text with its low address. The list is new for each unit, so texts
        // are compared only within their own unit.
        for (const std::string& text : core::distinctFunctionTexts(printed)) SCRI_Printf("  %s\n", text.c_str());
        if (SCRI_CheckStop() == 1) return;
    }
}

}  // namespace

int cmdFunc(Arguments& args) {
    if (core().IN1_Get_service_info(kCSymbolService) == 0) return fail(cmd_error::kUnknownCommand);
    if (!argumentCount(args, 0, 2)) return 0;
    if (args.argc() == 1) {
        listFunctions();
        ERR_SetErrMsg(0);
        return 1;
    }
    const char* file = nullptr;
    std::uint16_t line = 0;
    // The core takes the optional second argument first, as null when it is absent, and fills in
    // the file and line that EVT_SetFunc must be given before the event is raised.
    if (!core().LOAD_GetFUNCinfo(args.argc() == 3 ? args[2] : nullptr, args[1], &file, &line)) return 0;
    core().EVT_SetFunc(line, file, 0);
    return core().EVT_Happen(kFunctionShown) == 1 ? 1 : 0;
}

}  // namespace qel::targetgui
