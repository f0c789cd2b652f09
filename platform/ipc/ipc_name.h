// Names of the objects shared between processes. The system names its
// semaphores, sections and events the way the desktop platform did
// ("parlexDLL_SERIAL_Semaphore", "A_MB_Client_To_Server"); here each becomes a
// POSIX name private to the user, so two users on one machine never meet.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qel::ipc {

// What kind of object a name belongs to; each kind has its own name space.
enum class IpcKind { Semaphore, Section, Event };

// The environment variable that narrows the names further. Separate test runs
// set it so that they never share a link; a program started by the debugger
// inherits it and therefore meets the same objects.
inline constexpr const char* kScopeVariable = "QELVAR_IPC_SCOPE";

// "/qelvar.<uid>[.<scope>].<kind>.<name>" with every character outside
// [A-Za-z0-9_-] written as "%XX", so distinct names stay distinct.
// Empty when the name is empty or the result would be too long for the system.
std::optional<std::string> posixIpcName(IpcKind kind, std::string_view systemName);

// "qelvar.<uid>[.<scope>]": what every per-user object of this scope is named after.
std::string ipcScopePrefix();
// The text with every character outside [A-Za-z0-9_-] written as "%XX".
std::string escapedIpcText(std::string_view text);

}  // namespace qel::ipc
