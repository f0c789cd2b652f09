// The automation server's registration: a small file that names the class,
// its identities and the program that serves it, so that a client can find
// and start the server. Written with mode 0600, replaced whole.
#pragma once

#include "platform/portable_types.h"

#include <filesystem>
#include <optional>
#include <string>

namespace qel::host::automation {

// $XDG_DATA_HOME/qelvar/automation/VQ_DOVE.vqcom.json ($HOME/.local/share
// when XDG_DATA_HOME is not set); nullopt with `why` when neither is.
QEL_EXPORT std::optional<std::filesystem::path> registrationFilePath(std::string& why);

// Registers `program` as the server. The path is the caller's own program,
// never one taken from the environment.
QEL_EXPORT bool writeRegistration(const std::filesystem::path& program, std::string& why);
// Removes the file; a missing file is no failure.
QEL_EXPORT bool removeRegistration(std::string& why);
// The program a registration file names; nullopt with `why` when the file is
// missing or not a registration.
QEL_EXPORT std::optional<std::filesystem::path> registeredProgram(const std::filesystem::path& file, std::string& why);

// The running program's own path.
QEL_EXPORT std::filesystem::path ownProgramPath();

}  // namespace qel::host::automation
