/*
 * Finds the source files of the loaded program on disk and warns when one is newer than the
 * program file. setLoadFileInfo records the program's path, kind and time; checkSrcFileTimeStamp
 * then resolves each source name, compares times and asks the user through a replaceable prompt.
 * getSrcFileFullPath uses the same resolver, so a file shown and a file checked are looked for in
 * the same places.
 */
#include "core/symbols/source_info.h"

#include "core/symbols/dos_path.h"
#include "core/symbols/program_source_names.h"
#include "core/symbols/source_info_settings.h"
#include "core/symbols/source_tables.h"
#include "core/target/error_state.h"

#include <cstring>
#include <vector>

namespace qel::core {
namespace {

// Only this much of the search path is looked at.
constexpr std::size_t kSearchPathLimit = 4096;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// A plain message box has no check box, so through it the warning is never hidden.
TimeStampWarningReply askThroughUiServices(WindowHandle, std::string_view caption,
                                           std::string_view message) {
    const ui::Answer answer =
        ui::uiServices().messageBox(message, caption, ui::Buttons::YesNo, ui::Icon::Warning);
    return closeTimeStampWarning(answer, false);
}

std::vector<std::string> searchFolders() {
    std::vector<std::string> folders;
    const auto& path = sourceTables().searchPath();
    if (!path || path->empty()) return folders;
    std::string_view text = *path;
    bool lastCut = false;
    if (text.size() > kSearchPathLimit) {
        // When the first character beyond the limit is ";", the last folder ended exactly there
        // and is whole; otherwise its piece may be cut short and is dropped below.
        lastCut = text[kSearchPathLimit] != ';';
        text = text.substr(0, kSearchPathLimit);
    }
    std::size_t from = 0;
    for (;;) {
        const std::size_t semi = text.find(';', from);
        if (semi == std::string_view::npos) {
            if (!lastCut) folders.emplace_back(text.substr(from));
            break;
        }
        folders.emplace_back(text.substr(from, semi - from));
        from = semi + 1;
    }
    return folders;
}

// The last load-file path up to and including its last separator after the
// third character; without one, its first three characters.
std::string loadFolder(std::string_view loadPath) {
    // The test runs before the decrement, so index 3 is the lowest one looked at: "c:\prog\a.x"
    // gives "c:\prog\", and "c:\a.x" falls through to "c:\".
    for (std::size_t i = loadPath.size(); i-- > 3;)
        if (isSeparator(loadPath[i])) return std::string(loadPath.substr(0, i + 1));
    return std::string(loadPath.substr(0, 3));
}

}  // namespace

TimeStampWarningReply closeTimeStampWarning(ui::Answer pressed, bool nextHideTicked) {
    TimeStampWarningReply reply;
    reply.answer = pressed == ui::Answer::Yes ? ui::Answer::Yes : ui::Answer::No;
    // Cancel drops a ticked box, whereas No keeps it.
    reply.hide = pressed != ui::Answer::Cancel && nextHideTicked;
    return reply;
}

SourceInfo::SourceInfo() : prompt_(askThroughUiServices) {}

SourceInfo& sourceInfo() {
    static SourceInfo info;
    return info;
}

void SourceInfo::setWarningPrompt(WarningPrompt prompt) {
    // An empty prompt brings back the message box, so checkSrcFileTimeStamp can call prompt_
    // without testing it.
    prompt_ = prompt ? std::move(prompt) : WarningPrompt(askThroughUiServices);
}

void SourceInfo::setLoadFileInfo(std::string_view path, std::int32_t kind, std::int32_t time) {
    loadFilePath_ = path;
    loadKind_ = kind;
    loadTime_ = time;
    // A time of -1 asks for the file's own time. If that cannot be had, loadTime_ stays -1 and a
    // source dated 0 or later counts as newer.
    if (time == -1) {
        if (auto modified = candidateModifiedTime(path)) loadTime_ = *modified;
    }
}

bool SourceInfo::isNotExistedEditMode() const {
    if (edits_ < 1) return true;
    errorState().raise(kErrorSourceBeingEdited);
    return false;
}

// Gathers candidates in order of preference and returns the first that exists. With "c:\prog\a.x"
// loaded last, "src\m.c" is tried as "c:\prog\src\m.c", then as "m.c" in each search folder, then
// as "c:\prog\m.c". A name with a drive or two leading separators is first tried unchanged.
std::optional<std::string> SourceInfo::resolveSrcFile(std::string_view name) const {
    if (name.empty()) return std::nullopt;
    std::vector<std::string> candidates;
    const std::string lastLoad = readLastLoadFile();
    const bool twoSeparators = name.size() >= 2 && isSeparator(name[0]) && isSeparator(name[1]);
    if (twoSeparators || (name.size() >= 2 && name[1] == ':')) {
        candidates.emplace_back(name);
    } else if (isSeparator(name[0])) {
        // Behind the drive of the last program file, when it names one.
        const std::string drive = hasDrivePrefix(lastLoad) ? lastLoad.substr(0, 2) : std::string();
        candidates.push_back(drive + std::string(name));
    }
    const std::string folder = loadFolder(lastLoad);
    if (!climbsAboveFolder(name)) candidates.push_back(folder + std::string(name));
    const std::string_view base = lastComponent(name);
    if (!climbsAboveFolder(base)) {
        for (const std::string& f : searchFolders()) candidates.push_back(f + "\\" + std::string(base));
        candidates.push_back(folder + std::string(base));
    }
    for (const std::string& c : candidates)
        if (candidateExists(c)) return c;
    return std::nullopt;
}

// The pointer leads into result_, which the next successful call overwrites, so callers must copy
// a name they want to keep. The length is tested on the native form, where "c:\src\m.c" has become
// "/src/m.c", and one byte is left for the zero.
const char* SourceInfo::getSrcFileFullPath(std::string_view name) {
    auto found = resolveSrcFile(name);
    if (!found) return nullptr;
    const std::string native = toNativePath(*found);
    // A path that does not fit is refused, never cut to a different file.
    if (native.size() >= result_.size()) return nullptr;
    std::memcpy(result_.data(), native.data(), native.size());
    result_[native.size()] = '\0';
    return result_.data();
}

bool SourceInfo::newerSourceExists() {
    checkFlag_ = 0;
    if (loadFilePath_.empty() || (loadKind_ != 0 && loadKind_ != 2)) return false;
    for (const std::string& name : programSourceNames()) {
        auto path = resolveSrcFile(name);
        if (!path) continue;
        auto modified = candidateModifiedTime(*path);
        // Only a strictly later time counts; a source as old as the program is no reason to warn.
        // Sources that cannot be found or dated are passed over.
        if (modified && *modified > loadTime_) return true;
    }
    return false;
}

bool SourceInfo::checkSrcFileTimeStamp() {
    if (readCheckUpdateTargetProgram() == 0) return true;
    if (!newerSourceExists()) return true;
    const TimeStampWarningReply reply =
        prompt_(mainFrame_, kTimeStampWarningCaption, kTimeStampWarningMessage);
    // Stored before the answer is looked at, so a ticked box silences later checks even when the
    // user declines this time.
    if (reply.hide) writeCheckUpdateTargetProgram("0");
    if (reply.answer == ui::Answer::Yes) return true;
    checkFlag_ = 1;
    errorState().raise(kErrorSourceNewerDeclined);
    return false;
}

}  // namespace qel::core
