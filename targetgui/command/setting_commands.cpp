/*
 * Commands that show or change session settings: the search path, the symbol scope, the radix, the
 * working folder and the two time-outs. Each handler checks its argument count before anything
 * else. argc counts the command word too, so argc 1 means the setting is only to be shown. Path
 * changes go through setSearchPath, while time-outs are stored in the profile by storeTimeout and
 * read back from there by printTimeout.
 */
#include "core/symbols/native_path.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/srcwin/scri_functions.h"
#include "platform/module/module.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/core_codes.h"
#include "targetgui/command/core_functions.h"
#include "targetgui/command/decimal_argument.h"

#include <array>
#include <cstring>
#include <unistd.h>

namespace qel::targetgui {
namespace {

constexpr std::size_t kDirectoryText = 1024;
constexpr int kShortestTimeout = 4;

constexpr const char* kTimeoutSection = "OTHER";
constexpr const char* kTimeoutKey = "TimeOut";
constexpr const char* kDownloadTimeoutKey = "TimeOutOnDownload";

using SetTimeoutEntry = int (*)(int seconds);

// The core must accept the path before it is written out and announced, so a refused path leaves
// the written one alone. The result also depends on the event: anything but 1 from it gives 0,
// though the path is set by then.
int setSearchPath(const char* path) {
    if (!core().LOAD_SetSearchPath(path)) return 0;
    core().ENV_Write_Path(path);
    return core().EVT_Happen(kSearchPathChanged) == 1 ? 1 : 0;
}

// A time-out below the shortest one means the default: the key goes.
void storeTimeout(const char* key, int seconds) {
    // With the limit at 4, a 4 is stored, while 3, 0 or a negative number removes the key.
    if (seconds < kShortestTimeout) {
        AfxWriteProfileString(kTimeoutSection, key, nullptr, nullptr);
    } else {
        AfxWriteProfileInt(kTimeoutSection, key, seconds, nullptr);
    }
}

void printTimeout(const char* label, const char* key) {
    // storeTimeout never writes a 0, so the fallback of 0 can stand for a missing key.
    const unsigned seconds = AfxGetProfileInt(kTimeoutSection, key, 0, nullptr);
    if (seconds == 0) {
        SCRI_Printf("%s: Default\n", label);
    } else {
        SCRI_Printf("%s: %d [s]\n", label, static_cast<int>(seconds));
    }
}

}  // namespace

int cmdPath(Arguments& args) {
    if (!argumentCount(args, 0, 1)) return 0;
    if (args.argc() == 1) {
        const char* path = nullptr;
        core().LOAD_GetSearchPath(&path);
        SCRI_Printf("SEARCH PATH:  %s\n", core::toNativePathList(path ? path : "").c_str());
        return 1;
    }
    // Showing the path was answered above, so this check holds back only a change.
    if (!savedSettingsMayChange()) return 0;
    return setSearchPath(args[1]);
}

int cmdRemovePath(Arguments& args) {
    if (!argumentCount(args, 0, 0) || !savedSettingsMayChange()) return 0;
    return setSearchPath("");
}

int cmdScope(Arguments& args) {
    if (!argumentCount(args, 0, 1)) return 0;
    // The new scope is set first, so the name printed below is the one the core reports
    // afterwards. Having no current module prints nothing and still succeeds.
    if (args.argc() == 2 && !core().LOAD_SetObjScope(args[1])) return 0;
    const char* module = core().LOAD_GetNowObj();
    if (module && *module) SCRI_Printf("[%s]\n", core::toNativePath(module).c_str());
    return 1;
}

int cmdRadix(Arguments& args) {
    if (!argumentCount(args, 0, 1)) return 0;
    if (args.argc() == 1) {
        // Passing 0 asks for the radix in force instead of setting one.
        SCRI_Printf("RADIX:  %ld\n", static_cast<long>(core().EXP_Change_RADIX(0)));
        return 1;
    }
    const auto radix = wholeDecimal(args[1]);
    if (!radix || (*radix != 2 && *radix != 8 && *radix != 10 && *radix != 16)) {
        return fail(cmd_error::kSyntax);
    }
    // The core answers with a radix; one that differs from the request means the change did not
    // take.
    return core().EXP_Change_RADIX(*radix) == *radix ? 1 : 0;
}

int cmdCd(Arguments& args) {
    if (!argumentCount(args, 0, 1)) return 0;
    if (args.argc() == 2) {
        // Macros are looked up in the current folder before the macro path.
        if (!savedSettingsMayChange()) return 0;
        // A path of 1023 characters still goes to chdir, one of 1024 is refused before it.
        if (std::strlen(args[1]) >= kDirectoryText || ::chdir(args[1]) != 0) {
            return fail(cmd_error::kNoSuchDirectory);
        }
    }
    std::array<char, kDirectoryText> directory{};
    // getcwd fails when the path does not fit the buffer; an empty line is printed then and the
    // command still succeeds.
    if (!::getcwd(directory.data(), directory.size())) directory[0] = '\0';
    SCRI_Printf("%s\n", directory.data());
    return 1;
}

int cmdSetTimeout(Arguments& args) {
    if (!argumentCount(args, 0, 2)) return 0;
    std::array<int, 2> seconds{};
    // Both numbers are parsed before either is stored, so a bad second argument leaves the first
    // setting untouched too.
    for (int i = 1; i < args.argc(); ++i) {
        const auto value = wholeDecimal(args[i]);
        if (!value) return fail(cmd_error::kSyntax);
        seconds[static_cast<std::size_t>(i - 1)] = *value;
    }
    // The second argument is the download time-out: "10 2" stores 10 under TimeOut and removes the
    // download key.
    if (args.argc() == 3) storeTimeout(kDownloadTimeoutKey, seconds[1]);
    if (args.argc() >= 2) {
        storeTimeout(kTimeoutKey, seconds[0]);
        const ModuleHandle transport = vqbApp().GetParlexDllInstance();
        // Only the general time-out is passed to a loaded transport, and only from 4 up; a smaller
        // one changes just the profile. The entry point is looked up by name, and without it the
        // profile entry is still written.
        if (seconds[0] >= kShortestTimeout && transport) {
            if (auto* set = reinterpret_cast<SetTimeoutEntry>(
                    module::findEntryPoint(transport, "COM_SetTimeOut"))) {
                set(seconds[0]);
            }
        }
    }
    printTimeout("TimeOut", kTimeoutKey);
    printTimeout("TimeOut (Download)", kDownloadTimeoutKey);
    return 1;
}

}  // namespace qel::targetgui
