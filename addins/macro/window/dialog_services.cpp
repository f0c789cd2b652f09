// The modal dialogs of a program (INT 228, 229, 316), asked through the
// host's prompt port.
#include "addins/macro/window/window_services.h"

#include "host/frame/commands/prompt_port.h"

#include <filesystem>

namespace qel::macro::window {
namespace {

std::string quotedIfBlank(const std::string& name) {
    return name.find(' ') == std::string::npos ? name : "\"" + name + "\"";
}

// One path as it is; several as their folder and their names, each with
// a blank written in double quotes; full paths when they lie in different
// folders.
std::string choiceText(const std::vector<std::string>& files) {
    // A single path is not quoted even when it holds a blank. The list must not be empty, which
    // the caller checks before it gets here.
    if (files.size() == 1) return files.front();
    const std::filesystem::path folder = std::filesystem::path(files.front()).parent_path();
    bool oneFolder = true;
    for (const auto& file : files) oneFolder &= std::filesystem::path(file).parent_path() == folder;
    std::string text = oneFolder ? quotedIfBlank(folder.string()) : std::string();
    for (const auto& file : files) {
        if (!text.empty()) text += ' ';
        text += quotedIfBlank(oneFolder ? std::filesystem::path(file).filename().string() : file);
    }
    return text;
}

}  // namespace

std::uint32_t CW_InputDialog(WindowCall& call) {
    host::TextRequest request;
    request.title = "Input Dialog";
    request.label = call.text(0);
    const std::uint32_t address = call.arg(1);
    const auto answer = call.view().prompt().getText(request);
    // On cancel the program's buffer stays as it was, and 0 tells this apart from an empty answer,
    // which returns 1.
    if (!answer) return 0;
    call.putText(address, answer->substr(0, kTextLimit));
    return 1;
}

std::uint32_t CW_MessageBox(WindowCall& call) {
    host::MessageBoxRequest request;
    request.text = call.text(0);
    request.caption = call.text(1);
    request.style = call.arg(2);
    return std::uint32_t(call.view().prompt().messageBox(request));
}

std::uint32_t CW_FileDialog(WindowCall& call) {
    host::FileDialogRequest request;
    request.title = call.text(0);
    const bool open = call.arg(1) != 0;
    // A zero argument means the text was left out, so it is not read; the initial name and the
    // filter follow the same rule.
    const std::string extension = call.arg(2) ? call.text(2) : std::string();
    if (call.arg(3)) request.initialName = call.text(3);
    const std::uint32_t flags = call.arg(4);
    request.confirmOverwrite = (flags & OFN_OVERWRITEPROMPT) != 0;
    if (call.arg(5)) request.filter = call.text(5);
    const std::uint32_t address = call.arg(6);

    host::PromptPort& prompt = call.view().prompt();
    std::vector<std::string> chosen;
    // The multiple-choice flag counts only for opening; a save asks for one file whatever the
    // flags say.
    if (open && (flags & OFN_ALLOWMULTISELECT)) {
        if (auto files = prompt.openFiles(request)) chosen = std::move(*files);
    } else if (open) {
        if (auto file = prompt.openFile(request)) chosen.push_back(std::move(*file));
    } else if (auto file = prompt.saveFile(request)) {
        std::filesystem::path path(*file);
        // The default extension is added only where none was given: report with txt becomes
        // report.txt, while report.doc stays.
        if (!extension.empty() && !path.has_extension()) path += "." + extension;
        chosen.push_back(path.string());
    }
    // Each cancelled prompt leaves the list empty and ends here.
    if (chosen.empty()) return 0;
    const std::string text = choiceText(chosen);
    // Refused whole, before anything is written or recorded, so the program never gets a list cut
    // in the middle of a path.
    if (text.size() > kFileResultLimit) return 0;
    call.putText(address, text, text.size() + 1);
    // The program may open what the person picked.
    auto& picked = call.machine().pickedFiles();
    // The separate paths are recorded, not the joined text, whose names may lack their folder.
    picked.insert(picked.end(), chosen.begin(), chosen.end());
    return 1;
}

}  // namespace qel::macro::window
