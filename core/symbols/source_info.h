// Source information around runs and loads: the warning when a source file is
// newer than the loaded program, the count of open source editors that
// refuses loads and runs, and a simple source-name resolver for both. Held
// once per library.
#pragma once

#include "core/symbols/candidate_path.h"
#include "platform/portable_types.h"
#include "platform/ui/ui_services.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qel::core {

inline constexpr std::uint32_t kErrorSourceNewerDeclined = 6800;
inline constexpr std::uint32_t kErrorSourceBeingEdited = 6801;

inline constexpr std::string_view kTimeStampWarningCaption = "Warning";
inline constexpr std::string_view kTimeStampWarningMessage =
    "The target program is not updated. (Please build it again.)\n If you continue to debug "
    "program, it may occur the difference between source file and debug information of object "
    "module file.\n Do you continue this debugging?";

// What the warning dialog ends with: the button and its "Next Hide" box.
struct TimeStampWarningReply {
    ui::Answer answer = ui::Answer::No;
    bool hide = false;
};

// The dialog's closing rule: cancel never hides, whatever the box shows.
TimeStampWarningReply closeTimeStampWarning(ui::Answer pressed, bool nextHideTicked);

class SourceInfo {
public:
    using WarningPrompt = std::function<TimeStampWarningReply(
        WindowHandle parent, std::string_view caption, std::string_view message)>;

    SourceInfo();
    virtual ~SourceInfo() = default;

    // A time of -1 is replaced by the file's modification time when readable.
    void setLoadFileInfo(std::string_view path, std::int32_t kind, std::int32_t time);
    const std::string& loadFilePath() const { return loadFilePath_; }
    std::int32_t loadTime() const { return loadTime_; }
    void setCheckFlag(bool on) { checkFlag_ = on ? 1 : 0; }
    std::int32_t checkFlag() const { return checkFlag_; }
    // True to go on; false when the person declined (error 6800).
    bool checkSrcFileTimeStamp();
    bool newerSourceExists();

    WindowHandle setMainFrame(WindowHandle window) { return mainFrame_ = window; }
    std::int32_t incrementEdits() { return ++edits_; }
    std::int32_t decrementEdits() { return edits_ = edits_ > 0 ? edits_ - 1 : 0; }
    std::int32_t edits() const { return edits_; }
    // True when no editor is open; otherwise error 6801.
    bool isNotExistedEditMode() const;

    // The first existing candidate for the name, in stored form.
    std::optional<std::string> resolveSrcFile(std::string_view name) const;
    // The same in native form, kept until the next call; null when none.
    const char* getSrcFileFullPath(std::string_view name);

    // The question is asked through the UI services; tests and the desktop
    // program may put a dialog with the "Next Hide" box in its place.
    void setWarningPrompt(WarningPrompt prompt);

private:
    std::int32_t checkFlag_ = 0;
    std::string loadFilePath_;
    std::int32_t loadKind_ = 0;
    std::int32_t loadTime_ = -1;
    WindowHandle mainFrame_ = nullptr;
    std::int32_t edits_ = 0;
    std::array<char, kPathBufferSize> result_{};
    WarningPrompt prompt_;
};

SourceInfo& sourceInfo();

}  // namespace qel::core
