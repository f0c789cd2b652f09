// Ties the process's kernel trace to the desktop: the views of the
// document hear of changes, the core's errors and the misuse messages of a
// pass are shown, the "Analyzing..." stop dialog runs while further cycles
// are analysed, the colours and the row order live in the application's
// profile, and the analysis view reads the shared results.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qel::rtos {

// Idempotent; the analysis takes the bound core unless it already has one,
// and the analysis view reads these results unless it reads others.
void installKernelTrace();

// How the misuse messages of a pass are shown; one message box unless
// replaced (tests).
using TraceMessagesShow = std::function<void(const std::vector<std::string>&)>;
void setTraceMessagesShow(TraceMessagesShow show);

}  // namespace qel::rtos
