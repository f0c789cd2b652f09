// Connects the core's event channel to the automation object: every target
// event the core raises reaches FireEvent, and a firmware download shuts the
// gate until it has ended.
#pragma once

#include "host/frame/automation/automation_object.h"
#include "platform/portable_types.h"

namespace qel::host::automation {

// Installs the factory in the core module and switches the automation
// connection on (EVT_ConnectionStartCOM); false when the core lacks a name
// (the binder has said which).
QEL_EXPORT bool connectCoreEvents(ModuleHandle core, AutomationObject& object);
// Takes the factory away again.
QEL_EXPORT void disconnectCoreEvents(ModuleHandle core);

}  // namespace qel::host::automation
