// What the desktop tests of custom windows share: the one application
// object with the built core and command-language libraries, program files
// written where the library can read them, the handlers that only count,
// and screenshots under build/test-artifacts/.
#pragma once

#include "support/window_program.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace qel::test::macro {

void ensureApplication();

// The application after its start-up, with the built core and command
// language (loaded once for the process) and the profile; why not, when
// a library cannot be loaded.
std::optional<std::string> startApplication(const std::filesystem::path& profile);

// A handler for every message code, counting and keeping its words only.
std::vector<HandlerSpec> listeners();

// The program's module written to the file; its path.
std::string writeProgram(const std::filesystem::path& file, const WindowProgram& program);

// The widget as it shows, saved under the test artifacts; the file.
std::filesystem::path screenshot(QWidget& widget, const std::string& name);

}  // namespace qel::test::macro
