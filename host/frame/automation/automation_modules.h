// The libraries the automation methods call into, as start-up loaded them:
// a handle is null while its library is not loaded. The desktop takes them
// from its application object; a program that runs the methods without the
// desktop (the automation fuzz target) gives its own.
#pragma once

#include "platform/portable_types.h"

namespace qel::host::automation {

struct AutomationModules {
    ModuleHandle core = nullptr;
    ModuleHandle targetGui = nullptr;
    ModuleHandle transport = nullptr;
};

AutomationModules automationModules();

}  // namespace qel::host::automation
