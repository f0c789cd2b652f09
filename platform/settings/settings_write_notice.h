// Settings are written from every corner of the program, and most writers
// can do nothing about a failure but go on; left to them, a settings file
// that cannot be written would pass in silence. So a failed write is named
// to the person here, through the installed user-interface services: once
// per file until a write to it succeeds again, so that a full disk at
// closing gives one message, not one for every key written.
#pragma once

#include <filesystem>
#include <string>

namespace qel::settings {

// The title of the message that names a failed settings write.
inline constexpr const char* kSettingsWriteTitle = "Settings";

// The outcome of one write of the file: `failure` ("<file>: <reason>") when
// it failed, empty when it succeeded.
void noteSettingsWrite(const std::filesystem::path& file, const std::string& failure);

}  // namespace qel::settings
