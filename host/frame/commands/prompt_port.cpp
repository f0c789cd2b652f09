/*
 * Gives the base port its empty answers and lets the forwarding port pass each request to the port
 * installed at that moment. With none installed, the forwarding port answers as the base does: no
 * value, or 0 for a message box. Callers therefore handle a missing dialog the same way as a
 * cancelled one, except for message boxes, where Cancel has its own id.
 */
#include "host/frame/commands/prompt_port.h"

namespace qel::host {

std::optional<std::string> PromptPort::openFile(const FileDialogRequest&) { return std::nullopt; }
std::optional<std::vector<std::string>> PromptPort::openFiles(const FileDialogRequest&) { return std::nullopt; }
std::optional<std::string> PromptPort::saveFile(const FileDialogRequest&) { return std::nullopt; }
std::optional<std::string> PromptPort::chooseFolder(const std::string&, const std::string&) { return std::nullopt; }
std::optional<FontChoice> PromptPort::chooseFont(const FontDescription&) { return std::nullopt; }
// The call is virtual, so a port that overrides just chooseFont has its own dialog asked here. The
// answer is passed on as it is, with any effects it carries.
std::optional<FontChoice> PromptPort::chooseFontWithoutEffects(const FontDescription& start) {
    return chooseFont(start);
}
std::optional<std::uint32_t> PromptPort::chooseColor(std::uint32_t) { return std::nullopt; }
std::optional<std::string> PromptPort::getText(const TextRequest&) { return std::nullopt; }
// 0 is no button's id, so a caller can tell that nobody answered from Cancel, which is 2.
int PromptPort::messageBox(const MessageBoxRequest&) { return 0; }

std::optional<std::string> ForwardingPromptPort::openFile(const FileDialogRequest& request) {
    // The pointer is read on every call, so a caller that kept this object reaches a port
    // installed later.
    return installed_ ? installed_->openFile(request) : std::nullopt;
}
std::optional<std::vector<std::string>> ForwardingPromptPort::openFiles(const FileDialogRequest& request) {
    return installed_ ? installed_->openFiles(request) : std::nullopt;
}
std::optional<std::string> ForwardingPromptPort::saveFile(const FileDialogRequest& request) {
    return installed_ ? installed_->saveFile(request) : std::nullopt;
}
std::optional<std::string> ForwardingPromptPort::chooseFolder(const std::string& title, const std::string& start) {
    return installed_ ? installed_->chooseFolder(title, start) : std::nullopt;
}
std::optional<FontChoice> ForwardingPromptPort::chooseFont(const FontDescription& start) {
    return installed_ ? installed_->chooseFont(start) : std::nullopt;
}
std::optional<FontChoice> ForwardingPromptPort::chooseFontWithoutEffects(const FontDescription& start) {
    // Forwards to the method of the same name; going through chooseFont would bypass the installed
    // port's own dialog without effects.
    return installed_ ? installed_->chooseFontWithoutEffects(start) : std::nullopt;
}
std::optional<std::uint32_t> ForwardingPromptPort::chooseColor(std::uint32_t start) {
    return installed_ ? installed_->chooseColor(start) : std::nullopt;
}
std::optional<std::string> ForwardingPromptPort::getText(const TextRequest& request) {
    return installed_ ? installed_->getText(request) : std::nullopt;
}
int ForwardingPromptPort::messageBox(const MessageBoxRequest& request) {
    return installed_ ? installed_->messageBox(request) : 0;
}

}  // namespace qel::host
