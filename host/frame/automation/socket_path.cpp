/*
 * Names the automation socket inside the product's runtime folder and, as a separate step on that
 * path, prepares the folder above it; failures are explained in `why`.
 */
#include "host/frame/automation/socket_path.h"

#include "host/frame/automation/runtime_folder.h"

namespace qel::host::automation {

std::optional<std::filesystem::path> automationSocketPath(std::string_view product, std::string& why) {
    const auto folder = productRuntimeFolder(product, why);
    if (!folder) return std::nullopt;
    return *folder / "automation";
}

bool prepareSocketFolder(const std::filesystem::path& socket, std::string& why) {
    return makeProductRuntimeFolder(socket.parent_path(), why);
}

}  // namespace qel::host::automation
