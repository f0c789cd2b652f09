// Settings are written from every corner of the program, and most writers
// can do nothing about a failure but go on; left to them, a settings file
// that cannot be written would pass in silence. So a failed write is named
// to the person here, through the installed user-interface services: once
// per file until a write to it succeeds again, or until a close saves
// everything anew, so that a full disk at closing gives one message, not
// one for every key written. Every library writes settings and links this
// layer: the functions are exported, so that all of them bind to the first
// copy loaded and a file one library named is not named again by another.
#pragma once

#include "platform/portable_types.h"

#include <filesystem>
#include <string>

namespace qel::settings {

// The title of the message that names a failed settings write.
inline constexpr const char* kSettingsWriteTitle = "Settings";

// The outcome of one write of the file: `failure` ("<file>: <reason>") when
// it failed, empty when it succeeded.
QEL_EXPORT void noteSettingsWrite(const std::filesystem::path& file, const std::string& failure);

// Another program keeps the file locked past any writer's time: named to
// the person once per file, since the settings are read and saved on
// without waiting for it (read_lock.h). `holder` names the process that
// kept it, as the kernel listed it when it was found ("process 1234
// (name)"); empty when nobody was listed.
QEL_EXPORT void noteSettingsLockKept(const std::filesystem::path& file, const std::string& holder);

// A close saves the settings of every window and library: from here on, a
// file that fails is named once more, whichever library writes it.
QEL_EXPORT void nameSettingsFailuresAgain();

}  // namespace qel::settings
