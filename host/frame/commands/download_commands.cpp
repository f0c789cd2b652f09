/*
 * Turns a menu command into a file dialog and a load call, taking what differs between the kinds
 * from function pointers of the core. The router holds the action and enable rule that addTo
 * registers; the action picks the kind's functions, builds one dialog request and passes the
 * chosen path to the loadFile port. Core functions and ports are tested before use, so a missing
 * one means an empty text, a zero count or a skipped step. The filter goes into the request in the
 * core's bar form; qtNameFilters converts such a form for Qt dialogs.
 */
#include "host/frame/commands/download_commands.h"

#include <strings.h>

#include <vector>

namespace qel::host {

// Splits at the bars, then joins the parts in pairs: "Text (*.a;*.b)|*.a;*.b||" gives the parts
// "Text (*.a;*.b)", "*.a;*.b" and "", and the result "Text (*.a *.b)". An empty filter gives an
// empty string.
std::string qtNameFilters(std::string_view pipeFilter) {
    // Blanks around the bars ("Files (*.x) | *.x ||") belong to neither part.
    const auto trimmed = [](std::string_view part) {
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        return part;
    };
    std::vector<std::string_view> parts;
    while (!pipeFilter.empty()) {
        const auto bar = pipeFilter.find('|');
        parts.push_back(trimmed(pipeFilter.substr(0, bar)));
        if (bar == std::string_view::npos) break;
        pipeFilter.remove_prefix(bar + 1);
    }
    std::string filters;
    // A last part without a partner, such as the empty one left by a closing double bar, is
    // dropped; an empty display text ends the list.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty()) break;
        std::string display(parts[i]);
        // The display text often repeats the patterns; Qt reads them from
        // the last parentheses, so they are given once, from the pattern.
        if (const auto open = display.rfind(" ("); open != std::string::npos && display.back() == ')')
            display.erase(open);
        std::string patterns(parts[i + 1]);
        for (char& c : patterns) {
            if (c == ';') c = ' ';
        }
        if (!filters.empty()) filters += ";;";
        filters += display + " (" + patterns + ")";
    }
    return filters;
}

namespace {

// Null members stand for functions the core does not provide, so test each before calling it.
struct ListEntries {
    const char* (*filter)() = nullptr;
    const char* (*display)() = nullptr;
    const char* (*extension)() = nullptr;
    std::int32_t (*count)() = nullptr;
    const char* (*member)(std::int32_t) = nullptr;
};

// The braces fill ListEntries by position, so keep the order filter, display, extension, count,
// member.
ListEntries entriesOf(const CoreFunctions& core, DownloadList list) {
    switch (list) {
        case DownloadList::Program:
            return {core.ENV_Get_LOAD_FILTER, core.ENV_Get_LOAD_FILTER_DISP, core.ENV_Get_LOAD_FILTER_EXT,
                    core.ENV_Get_LOAD_ENABLE_EXT_Num, core.ENV_Get_LOAD_ENABLE_EXT_Member};
        case DownloadList::MemoryImage:
            return {core.ENV_Get_LOADMEM_FILTER, core.ENV_Get_LOADMEM_FILTER_DISP, core.ENV_Get_LOADMEM_FILTER_EXT,
                    core.ENV_Get_LOADMEM_ENABLE_EXT_Num, core.ENV_Get_LOADMEM_ENABLE_EXT_Member};
        case DownloadList::Symbols:
            return {core.ENV_Get_LOADSYM_FILTER, core.ENV_Get_LOADSYM_FILTER_DISP, core.ENV_Get_LOADSYM_FILTER_EXT,
                    core.ENV_Get_LOADSYM_ENABLE_EXT_Num, core.ENV_Get_LOADSYM_ENABLE_EXT_Member};
    }
    return {};
}

std::string text(const char* (*get)()) {
    const char* value = get ? get() : nullptr;
    return value ? value : "";
}

// The dot must come after the last slash: "/a.b/file" has no extension, while "/a/file.tar.gz"
// gives "gz".
std::string extensionOf(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string()
                                                                                    : path.substr(dot + 1);
}

}  // namespace

// Without the core's function nothing counts as being edited; with it, every answer but 1 does.
bool DownloadCommands::editing() const {
    return core_.SRCINFO_Edit_IsNotExistedEditMode && core_.SRCINFO_Edit_IsNotExistedEditMode() != 1;
}

void DownloadCommands::download(const DownloadKind& kind) {
    if (!ports_.prompt) return;
    const ListEntries list = entriesOf(core_, kind.list);
    FileDialogRequest request;
    request.title = std::string(kind.title);
    request.filter = text(list.filter);
    request.initialName = text(list.display);
    if (core_.ENV_Read_LoadFile) {
        // One zeroed byte more than the 2048 passed to the core, so the search for the terminator
        // succeeds even when all 2048 are filled.
        std::string last(2048 + 1, '\0');
        std::int32_t mode = 0;
        core_.ENV_Read_LoadFile(last.data(), 2048, &mode);
        last.resize(last.find('\0'));
        // The dialog opens where the last download came from.
        if (const auto slash = last.rfind('/'); slash != std::string::npos) request.folder = last.substr(0, slash);
    }
    for (;;) {
        const auto chosen = ports_.prompt->openFile(request);
        if (!chosen) return;
        std::string extension = extensionOf(*chosen);
        // A file without an extension is judged by the list's default one; the path itself is
        // loaded unchanged.
        if (extension.empty()) extension = text(list.extension);
        const std::int32_t count = list.count ? list.count() : 0;
        for (std::int32_t i = 0; i < count; ++i) {
            const char* accepted = list.member ? list.member(i) : nullptr;
            if (!accepted) continue;
            // "*" accepts any file, even one with no extension; otherwise the whole extension must
            // match, ignoring case.
            if (std::string_view(accepted) == "*" || ::strcasecmp(accepted, extension.c_str()) == 0) {
                // Zero from loadFile, or no such port, shows the error. Either way the command
                // ends here, without asking for another file.
                if (!ports_.loadFile || ports_.loadFile(*chosen, kind.loadKind) == 0) {
                    if (ports_.showError) ports_.showError();
                }
                return;
            }
        }
        // Not a kind this download reads: asked again.
    }
}

void DownloadCommands::addTo(CommandRouter& router) {
    // The lambdas keep a reference to the kind, which is valid because kDownloadKinds has static
    // storage. They also keep `this`, so this object must outlive the router's use of them.
    for (const DownloadKind& kind : kDownloadKinds) {
        router.add(kind.id, {[this, &kind] { download(kind); },
                             [this, &kind] {
                                 // Tested before the symbol exception, so editing or an
                                 // unavailable target disables that command too.
                                 if (editing() || (ports_.available && !ports_.available())) return false;
                                 const bool stopped = !(ports_.running && ports_.running());
                                 // Symbols may be read while running where the target allows it.
                                 if (kind.id == 41002 && core_.IN1_Get_service_info &&
                                     core_.IN1_Get_service_info(1020) != 0)
                                     return true;
                                 return stopped;
                             },
                             {}});
    }
}

}  // namespace qel::host
