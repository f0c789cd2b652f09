/*
 * Loads files to the target, uploads an address range to a file, and repeats a recent download.
 * The load commands share load and differ only in their LoadForm; the upload commands share upload
 * and differ in the core function and texts they pass. Both helpers check permission and argument
 * count first, and print their done text only after the transfer returned 1.
 */
#include "host/frame/download/load_file.h"
#include "host/frame/download/recent_downloads.h"
#include "host/srcwin/scri_functions.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/command_language.h"
#include "targetgui/command/core_functions.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace qel::targetgui {
namespace {

constexpr std::int32_t kUploadStartAboveEnd = 6610;

// kind goes to Utility::LoadFile unchanged; done is a printf format whose one %s takes the file
// name.
struct LoadForm {
    int kind;
    const char* extension;
    const char* done;
};

constexpr LoadForm kLoad{4, ".xvn", "\"%s\"  Load OK!\n"};
constexpr LoadForm kLoadSymbol{5, ".xvn", "\"%s\"  Load(symbol) OK!\n"};
constexpr LoadForm kLoadMot{6, ".mot", "\"%s\"  Load(mot) OK!\n"};
constexpr LoadForm kLoadHex{7, ".hex", "\"%s\"  Load(hex) OK!\n"};

// Whether the last path element has an extension.
bool hasExtension(const std::string& name) {
    // A dot before the last slash belongs to a directory: "a.b/prog" has its dot at 1 and its
    // slash at 3, so it counts as having no extension.
    const auto dot = name.rfind('.');
    const auto slash = name.rfind('/');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// An extension already in the name is kept, whatever it is; with kLoad, "prog" becomes "prog.xvn".
int load(const Arguments& args, const LoadForm& form) {
    if (!runPermitted(args)) return 0;
    if (!argumentCount(args, 1, 1)) return 0;
    std::string name = args[1];
    if (!hasExtension(name)) name += form.extension;
    if (Utility::LoadFile(name.c_str(), form.kind) != 1) return 0;
    SCRI_Printf(form.done, name.c_str());
    return 1;
}

using Uploader = std::int32_t (*)(std::uint32_t, std::uint32_t, const char*);

int upload(const Arguments& args, Uploader uploader, const char* extension, const char* done) {
    if (!runPermitted(args)) return 0;
    if (!argumentCount(args, 3, 3)) return 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    if (!core().EXP_Eval(args[1], 16, 0, &start)) return 0;
    if (!core().EXP_Eval(args[2], 16, 0, &end)) return 0;
    // Equal addresses pass; only a start above the end is refused.
    if (start > end) return fail(kUploadStartAboveEnd);
    std::string name = args[3];
    // Compared with case: "PROG.MOT" becomes "PROG.MOT.mot".
    if (name.size() < 4 || name.compare(name.size() - 4, 4, extension) != 0) name += extension;
    // Tested after the extension is added, so the name checked is the one the uploader gets.
    if (!commandLanguage().mayWrite(name)) return fail(cmd_error::kNotSupported);
    if (uploader(start, end, name.c_str()) != 1) return 0;
    SCRI_Printf(done, name.c_str());
    return 1;
}

}  // namespace

int cmdLoad(Arguments& args) { return load(args, kLoad); }
int cmdLoadSymbol(Arguments& args) { return load(args, kLoadSymbol); }
int cmdLoadMot(Arguments& args) { return load(args, kLoadMot); }
int cmdLoadHex(Arguments& args) { return load(args, kLoadHex); }

int cmdUploadMot(Arguments& args) {
    return upload(args, core().LOAD_UploadMot, ".mot", "\"%s\"  Upload(mot) OK!\n");
}

int cmdUploadHex(Arguments& args) {
    return upload(args, core().LOAD_UploadHex, ".hex", "\"%s\"  Upload(hex) OK!\n");
}

int cmdReload(Arguments& args) {
    if (!noArguments(args)) return 0;
    return FileMru(static_cast<int>(host::kFirstRecentDownload));
}

}  // namespace qel::targetgui
