// The program window's part in loads: what it records when a program was
// loaded, the reload offer for a program file changed on disk, and the
// loads and edits a second start hands over.
#include "host/srcwin/program_view_model.h"

#include "platform/system/regular_file.h"

#include <sys/stat.h>

#include <optional>

namespace qel::srcwin {

namespace {

constexpr std::int32_t kKeepKindNoReset = 2;
constexpr std::int32_t kHandOverLoadKind = 4;
constexpr std::size_t kLoadFileMax = 2047;
// "Can't open the target file", the file as its first parameter.
constexpr std::int32_t kCannotOpenTarget = 1551;

// The file's modification time in seconds; empty when its status cannot be
// read.
std::optional<std::int64_t> modificationTime(const std::string& path) {
    if (path.empty()) return std::nullopt;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return std::int64_t(status.st_mtime);
}

}  // namespace

void ProgramViewModel::LoadFinished() {
    const char* name = nullptr;
    std::int32_t kind = 0;
    if (core_.EVT_ChkLoadfile) core_.EVT_ChkLoadfile(&name, &kind);
    const std::string file = name ? name : "";
    if (const auto time = modificationTime(file)) {
        loadTime = *time;
        if (ports_.passMainFrame) ports_.passMainFrame();
        if (core_.SRCINFO_TimeStamp_SetLoadFileInfo)
            core_.SRCINFO_TimeStamp_SetLoadFileInfo(file.c_str(), kind, std::int32_t(*time));
        const std::int32_t mode = ports_.profileInt ? ports_.profileInt("OTHER", "LOADMODE", 0) : 0;
        if (ports_.addRecent) ports_.addRecent(file, mode);
    }
    reloadInProgress = false;
    if (ports_.setTitleFile) ports_.setTitleFile(file);
    view_.selectedAddressValid = false;
    const std::int32_t reset = ports_.profileInt ? ports_.profileInt("INIT", "RESET_AFTER_LOAD", 1) : 1;
    if (reset == 1 && kind != kKeepKindNoReset && core_.IN1_Reset) core_.IN1_Reset();
    if (core_.SRCINFO_TimeStamp_SetCheckFlag) core_.SRCINFO_TimeStamp_SetCheckFlag();
    view_.readPc();
    if (core_.LOAD_SetAddrScope) core_.LOAD_SetAddrScope(view_.pc());
    ports_.setDispMode(kSourceMode);
}

void ProgramViewModel::LoadBegins(bool noEdits) {
    if (ports_.passMainFrame) ports_.passMainFrame();
    if (!noEdits) return;
    reloadInProgress = true;
    if (ports_.clearComboLists) ports_.clearComboLists();
}

void ProgramViewModel::ReloadCheck() {
    reloadInProgress = true;
    const char* name = nullptr;
    std::int32_t kind = 0;
    if (core_.EVT_ChkLoadfile) core_.EVT_ChkLoadfile(&name, &kind);
    if (name && *name) {
        std::string path = ports_.profileString ? ports_.profileString("OTHER", "LOADFILE") : "";
        if (path.size() > kLoadFileMax) path.resize(kLoadFileMax);
        const auto time = modificationTime(path);
        if (time && loadTime < *time) {
            std::int32_t type = 2;
            if (core_.ENV_GetAutoDownLoadType) core_.ENV_GetAutoDownLoadType(&type);
            std::int32_t loaded = 1;
            if (type == 0) {
                if (ports_.askReload && ports_.askReload(path)) loaded = ports_.autoLoad ? ports_.autoLoad() : 0;
                else loadTime = *time;  // not asked again for this version
            } else if (type == 1) {
                loaded = ports_.autoLoad ? ports_.autoLoad() : 0;
            }
            if (loaded == 0) showError();
        }
    }
    reloadInProgress = false;
}

void ProgramViewModel::HandOver() {
    using qel::host::HandOverReply;
    // The second start learns what is done before it is done: a close of
    // the desktop meanwhile waits for the work, so what it was told holds.
    const auto answer = [this](HandOverReply reply) {
        if (ports_.answerHandOver) ports_.answerHandOver(reply);
    };
    // Whatever it asks, the person who started the program again looks for
    // the running one.
    if (ports_.activateMain) ports_.activateMain();
    const bool edit = ports_.takeEditRequest && ports_.takeEditRequest();
    // The source it asks for opens once its program is loaded, as at a
    // start with both: a load shows the program's start in this window.
    const auto openEdit = [&] {
        if (edit && ports_.openEditFile) ports_.openEditFile();
    };
    std::string path = ports_.handOverLoadFile ? ports_.handOverLoadFile() : "";
    // Nothing to load: coming to the front, and the source, were all it
    // asked.
    if (path.empty()) {
        answer(HandOverReply::Taken);
        return openEdit();
    }
    // The second start says why its program is not loaded; the source it
    // asks for opens all the same.
    std::optional<HandOverReply> notLoaded;
    if (reloadInProgress) notLoaded = HandOverReply::LoadUnderWay;
    else if (view_.running()) notLoaded = HandOverReply::TargetRuns;
    else if (path.size() > kLoadFileMax) notLoaded = HandOverReply::PathTooLong;
    else if (std::string reason; !system::openRegularFile(path, reason)) notLoaded = HandOverReply::CannotOpen;
    if (notLoaded) {
        answer(*notLoaded);
        // The person who looks at the desktop learns which file it could
        // not load, as the second start's user does.
        if (*notLoaded == HandOverReply::CannotOpen && core_.ERR_SetErrID && core_.ERR_SetErrstr) {
            core_.ERR_SetErrID(std::uint32_t(kCannotOpenTarget));
            core_.ERR_SetErrstr(0, path.c_str());
            showError();
        }
        return openEdit();
    }
    answer(HandOverReply::Taken);
    // A file that is no program is the loader's to report.
    reloadInProgress = true;
    if (!ports_.loadFile || ports_.loadFile(path, kHandOverLoadKind) == 0) showError();
    reloadInProgress = false;
    openEdit();
}

void ProgramViewModel::WriteLayout() {
    if (!core_.ENV_Write_MainLayout) return;
    const auto flag = [this](int group, int mode, int bit) {
        return view_.layout[std::size_t(group * 3 + mode)] == 1 ? 1 << bit : 0;
    };
    const std::int32_t source = flag(kGroupLine, kSourceMode, 0) | flag(kGroupAddress, kSourceMode, 1);
    const std::int32_t disasm = flag(kGroupAddress, kDisasmMode, 1) | flag(kGroupCode, kDisasmMode, 2);
    const std::int32_t mixed =
        flag(kGroupLine, kMixMode, 0) | flag(kGroupAddress, kMixMode, 1) | flag(kGroupCode, kMixMode, 2);
    core_.ENV_Write_MainLayout(source, disasm, mixed);
}

}  // namespace qel::srcwin
