// Where the automation server listens: a socket in a folder of the user's
// runtime folder that only the user may enter.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qel::host::automation {

inline constexpr std::string_view kDefaultProduct = "vq_dove";

// "automation" in the product's runtime folder (runtime_folder.h), without
// touching the disk; nullopt with `why` when the product name could leave
// the folder.
std::optional<std::filesystem::path> automationSocketPath(std::string_view product, std::string& why);

// Makes the socket's folders (mode 0700) where missing and checks that each
// belongs to us and lets nobody else in; false with `why` otherwise.
bool prepareSocketFolder(const std::filesystem::path& socket, std::string& why);

}  // namespace qel::host::automation
