// The prompt port of the desktop program: Qt's dialogs, owned by a window.
#pragma once

#include "host/frame/commands/prompt_port.h"

class QWidget;

namespace qel::host {

// Each call builds its dialog anew and blocks until it closes, so no state passes from one request
// to the next.
class QEL_EXPORT QtPromptPort final : public PromptPort {
public:
    explicit QtPromptPort(QWidget* owner) : owner_(owner) {}
    std::optional<std::string> openFile(const FileDialogRequest& request) override;
    std::optional<std::vector<std::string>> openFiles(const FileDialogRequest& request) override;
    std::optional<std::string> saveFile(const FileDialogRequest& request) override;
    std::optional<std::string> chooseFolder(const std::string& title, const std::string& start) override;
    std::optional<FontChoice> chooseFont(const FontDescription& start) override;
    std::optional<FontChoice> chooseFontWithoutEffects(const FontDescription& start) override;
    std::optional<std::uint32_t> chooseColor(std::uint32_t start) override;
    std::optional<std::string> getText(const TextRequest& request) override;
    int messageBox(const MessageBoxRequest& request) override;

private:
    // Shared by both font choosers. With `effects` false it hides the group boxes that hold check
    // boxes and clears underline and strike-out in the result.
    std::optional<FontChoice> askFont(const FontDescription& start, bool effects);

    // Parent of every dialog, not owned here; it must stay alive as long as requests are made.
    QWidget* owner_;
};

}  // namespace qel::host
