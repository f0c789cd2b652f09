// Telling the user that one of their files could not be written or read:
// error 210 with the file's path and the system's reason, so that a full
// disk or a vanished folder is named instead of passing in silence.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <string>

namespace qel::host {

// "path: reason" for the system's error number.
QEL_EXPORT std::string fileErrorText(const std::string& path, int error);
// Shows error 210 for the file; returns the error's kind as ERR_DispErrMsg does.
QEL_EXPORT std::int32_t ShowFileError(const std::string& path, int error);

}  // namespace qel::host
