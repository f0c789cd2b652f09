// The File menu's Upload and Save Disasm: each opens its file dialog, which
// does the work. Upload waits for a stopped target unless the target can
// read memory while it runs; Save Disasm is always there.
#pragma once

#include "host/frame/commands/command_router.h"
#include "host/frame/app/core_functions.h"
#include "platform/portable_types.h"

#include <functional>

namespace qel::host {

inline constexpr std::uint32_t kCmdUpload = 41005;
inline constexpr std::uint32_t kCmdSaveDisasm = 41008;

struct SaveFileCommandPorts {
    std::function<void()> openUpload;
    // `withModeFlags`: the dialog that also asks for the M and X flags.
    std::function<void(bool withModeFlags)> openSaveDisasm;
    std::function<bool()> running;
};

class QEL_EXPORT SaveFileCommands {
public:
    SaveFileCommands(const CoreFunctions& core, SaveFileCommandPorts ports)
        : core_(core), ports_(std::move(ports)) {}

    bool canUpload() const;
    // Whether the target's processor has the M and X flags.
    bool modeFlags() const;

    void upload();
    void saveDisasm();
    void addTo(CommandRouter& router);

private:
    std::int32_t service(std::int32_t number) const;

    const CoreFunctions& core_;
    SaveFileCommandPorts ports_;
};

}  // namespace qel::host
