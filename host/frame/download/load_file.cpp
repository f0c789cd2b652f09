/*
 * Turns download requests into calls of the core's LOAD_File. Settings are read from the profile
 * on each call, so a changed setting applies to the next download. LoadFile picks the file format
 * by kind and extension, LoadBinaryFile fixes it as raw binary with a start address, and AutoLoad
 * passes the remembered file and mode to LoadFile. parseDocumentName splits a name that carries
 * its load kind.
 */
#include "host/frame/download/load_file.h"

#include "core/api/load.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/module/proc_binder.h"

#include <climits>
#include <cstring>
#include <string>
#include <strings.h>

namespace qel::host {
namespace {

constexpr int kHexImage = 7;
constexpr int kMemoryImage = 6;
constexpr int kMemoryData = 8;
constexpr std::int32_t kIntelHex = 0;
constexpr std::int32_t kSRecords = 1;
constexpr std::int32_t kRawBinary = 9;
constexpr std::int32_t kNoObjectFormat = -1;

}  // namespace

constexpr const char* kProductName = "Qelvar";

std::int32_t downloadFormat(const char* path, int kind, std::int32_t configured) {
    if (kind == kHexImage) return kIntelHex;
    if (kind != kMemoryImage && kind != kMemoryData) return configured;
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    const char* slash = path ? std::strrchr(path, '/') : nullptr;
    // The dot must follow the last slash, or a folder's extension would count: "/a/prog.HEX" gives
    // Intel HEX, while "/a.hex/prog" gives S-records.
    if (dot && (!slash || dot > slash) && ::strcasecmp(dot, ".hex") == 0) return kIntelHex;
    return kSRecords;
}

std::optional<DocumentName> parseDocumentName(const char* name) {
    if (!name) return std::nullopt;
    const std::string_view text(name);
    // At least one character of path before the separator and the digit.
    if (text.size() < 3) return std::nullopt;
    const char digit = text.back();
    if (digit < '0' || digit > '9') return std::nullopt;
    // Drops the separator and the digit: "a.abs,5" becomes path "a.abs" and kind 5. The separator
    // may be any character.
    const std::string_view path = text.substr(0, text.size() - 2);
    // PATH_MAX includes the terminating null, so the longest path accepted has PATH_MAX - 1
    // characters.
    if (path.size() >= PATH_MAX) return std::nullopt;
    return DocumentName{std::string(path), digit - '0'};
}

}  // namespace qel::host

namespace Utility {

int LoadFile(const char* path, int kind) {
    const std::string searchPath = AfxGetProfileString("INIT", "PATH", "");
    // -1 = no format chosen yet, the same default the core's own settings reader uses.
    const auto crossType = static_cast<std::int32_t>(AfxGetProfileInt("OTHER", "OMF", -1, nullptr));
    const auto configured = static_cast<std::int32_t>(AfxGetProfileInt("OTHER", "FMT", -1, nullptr));
    const auto onDemand = static_cast<std::int32_t>(AfxGetProfileInt("OTHER", "ONDEMAND", 0, nullptr));
    const std::string temp = AfxGetProfileString("INIT", "TEMP", "");
    decltype(&::LOAD_File) load = nullptr;
    qel::module::ProcBinder(load, vqbApp().GetVqbDllInstance(), "LOAD_File");
    // The null argument is the place where LoadBinaryFile hands over its start address.
    return load(path ? path : "", searchPath.c_str(), kind,
                qel::host::downloadFormat(path, kind, configured), crossType, nullptr, onDemand,
                temp.c_str(), qel::host::kProductName);
}

}  // namespace Utility

namespace Utility {

int LoadBinaryFile(const char* path, unsigned long address) {
    const std::string searchPath = AfxGetProfileString("INIT", "PATH", "");
    const std::string temp = AfxGetProfileString("INIT", "TEMP", "");
    // The core takes a 32-bit target address.
    const auto start = static_cast<std::uint32_t>(address);
    decltype(&::LOAD_File) load = nullptr;
    qel::module::ProcBinder(load, vqbApp().GetVqbDllInstance(), "LOAD_File");
    // The raw format is passed directly, since downloadFormat would answer only Intel HEX or
    // S-records for this kind.
    return load(path ? path : "", searchPath.c_str(), qel::host::kMemoryData, qel::host::kRawBinary,
                qel::host::kNoObjectFormat, &start, 0, temp.c_str(), qel::host::kProductName);
}

int AutoLoad(int force) {
    // Forcing skips only the AutoLoad switch; an empty LOADFILE still ends below with 1 and no
    // download.
    if (force == 0 && AfxGetProfileInt("OTHER", "AutoLoad", 0, nullptr) == 0) return 1;
    const std::string file = AfxGetProfileString("OTHER", "LOADFILE", "");
    if (file.empty()) return 1;
    const auto mode = static_cast<int>(AfxGetProfileInt("OTHER", "LOADMODE", 0, nullptr));
    return LoadFile(file.c_str(), mode);
}

}  // namespace Utility
