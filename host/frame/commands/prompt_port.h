// The dialogs that ask the person for something, behind one port: files to
// open or save, a folder, a font, a colour, a line of text. The desktop
// program answers with Qt dialogs, tests with recorded answers. The host's
// commands, its windows and the window libraries reach the one in force
// through the application (`vqbApp().Prompt()`).
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::host {

struct FontChoice {
    FontDescription font;
    // The point size in tenths, as the font dialog gives it.
    int pointTenths = 0;
};

struct FileDialogRequest {
    std::string title;
    // In the "Display|pattern|...|" form the core's lists give.
    std::string filter;
    std::string initialName;
    std::string folder;
    // Saving: whether choosing an existing file asks first (a file that is
    // appended to is not replaced, so nothing needs asking).
    bool confirmOverwrite = true;
    // Added (without its dot) to a name typed without an extension.
    std::string defaultExtension{};
};

struct TextRequest {
    std::string title;
    std::string label;
    std::string initial;
};

// A message box with the window system's style bits: the buttons in the
// low four bits (0 OK, 1 OK and Cancel, 2 Abort, Retry and Ignore, 3 Yes,
// No and Cancel, 4 Yes and No, 5 Retry and Cancel), the icon in the next
// four, the default button in the third hexadecimal digit.
struct MessageBoxRequest {
    std::string text;
    std::string caption;
    std::uint32_t style = 0;
};

// Every answer is none when the dialog was cancelled, and where nobody can
// answer (the base answers nothing).
class PromptPort {
public:
    virtual ~PromptPort() = default;
    // An existing file.
    virtual std::optional<std::string> openFile(const FileDialogRequest& request);
    // One or more existing files, in the order chosen.
    virtual std::optional<std::vector<std::string>> openFiles(const FileDialogRequest& request);
    // A file to write; it need not exist.
    virtual std::optional<std::string> saveFile(const FileDialogRequest& request);
    // A folder, starting at `start` when it is not empty.
    virtual std::optional<std::string> chooseFolder(const std::string& title, const std::string& start);
    // A screen font of fixed pitch, the dialog starting at `start`.
    virtual std::optional<FontChoice> chooseFont(const FontDescription& start);
    // The same without effects to choose (no underline, no strike-out); a
    // port without such a dialog asks `chooseFont`.
    virtual std::optional<FontChoice> chooseFontWithoutEffects(const FontDescription& start);
    // A colour as 0x00BBGGRR, the dialog starting at `start`.
    virtual std::optional<std::uint32_t> chooseColor(std::uint32_t start);
    // A line of text.
    virtual std::optional<std::string> getText(const TextRequest& request);
    // The id of the button pressed (1 OK, 2 Cancel, 3 Abort, 4 Retry,
    // 5 Ignore, 6 Yes, 7 No); 0 where nobody can answer.
    virtual int messageBox(const MessageBoxRequest& request);
};

// The application's port: asks the one installed, and nothing while none is.
// Callers may keep its address; installing another port changes whom it asks.
class QEL_EXPORT ForwardingPromptPort final : public PromptPort {
public:
    void install(std::shared_ptr<PromptPort> port) { installed_ = std::move(port); }
    PromptPort* installed() const { return installed_.get(); }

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
    std::shared_ptr<PromptPort> installed_;
};

// "Display|*.a;*.b|..." as Qt's name filters ("Display (*.a *.b);;...").
QEL_EXPORT std::string qtNameFilters(std::string_view pipeFilter);

}  // namespace qel::host
