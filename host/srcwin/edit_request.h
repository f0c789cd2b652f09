// The host's request to edit a source file at a line (the command line's
// edit option, a second start's hand-over).
#pragma once

#include "platform/portable_types.h"

#include "host/frame/mainframe/close_sequence.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel::srcwin {

// The source window showing the file takes it for editing at the line;
// when none shows it, a new source window opens on it in edit mode.
QEL_EXPORT void OpenEditFile(const std::string& file, std::uint32_t line);

// One more source window, as the Source Window command opens it (200 at
// the limit).
QEL_EXPORT void OpenSourceWindow();

// The source windows whose edited text differs from their file, for the
// main window's closing: each is saved at once when the answer is Yes.
QEL_EXPORT std::vector<qel::host::ChangedSource> ChangedSources();

}  // namespace qel::srcwin
