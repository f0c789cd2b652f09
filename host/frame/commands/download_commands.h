// The File menu's download commands: a file dialog per kind of download,
// asked again until the file's extension is one the core accepts, then one
// download with the command's load kind.
#pragma once

#include "host/frame/commands/command_router.h"
#include "host/frame/commands/prompt_port.h"
#include "host/frame/app/core_functions.h"
#include "platform/portable_types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace qel::host {

enum class DownloadList { Program, MemoryImage, Symbols };

struct DownloadKind {
    std::uint32_t id;
    std::string_view menuText;
    std::string_view title;
    DownloadList list;
    int loadKind;
};

inline constexpr std::array kDownloadKinds{
    DownloadKind{41000, "&Load Module...", "Download", DownloadList::Program, 4},
    DownloadKind{41001, "&Memory Image...", "Download (Memory Image)", DownloadList::MemoryImage, 6},
    DownloadKind{41002, "&Symbol...", "Download (Symbol)", DownloadList::Symbols, 5},
    DownloadKind{41003, "ROM Data...", "Download (ROM Data)", DownloadList::MemoryImage, 8},
};

struct DownloadPorts {
    PromptPort* prompt = nullptr;
    // Downloads a file with a load kind; nonzero on success.
    std::function<int(const std::string& path, int loadKind)> loadFile;
    std::function<void()> showError;
    std::function<bool()> running;
    // False while nothing can download (the commands are then disabled).
    std::function<bool()> available;
};

class QEL_EXPORT DownloadCommands {
public:
    DownloadCommands(const CoreFunctions& core, DownloadPorts ports) : core_(core), ports_(std::move(ports)) {}

    void download(const DownloadKind& kind);
    void addTo(CommandRouter& router);

private:
    bool editing() const;

    const CoreFunctions& core_;
    DownloadPorts ports_;
};

}  // namespace qel::host
