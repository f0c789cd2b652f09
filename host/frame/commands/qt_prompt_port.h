// The prompt port of the desktop program: Qt's file dialog.
#pragma once

#include "host/frame/commands/prompt_port.h"

class QWidget;

namespace qel::host {

class QtPromptPort final : public PromptPort {
public:
    explicit QtPromptPort(QWidget* owner) : owner_(owner) {}
    std::optional<std::string> openFile(const FileDialogRequest& request) override;
    std::optional<FontChoice> chooseFont(const FontDescription& start) override;

private:
    QWidget* owner_;
};

}  // namespace qel::host
