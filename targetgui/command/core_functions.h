// The command language's pointers into the core library, bound by name from
// the module the host loaded (the application object's core handle). The
// command language never links the core; every handler calls through here.
#pragma once

#include "targetgui/command/core_binding_tables.h"
#include "targetgui/command/core_signatures.h"

namespace qel::targetgui {

struct GuiCoreFunctions {
#define QEL_GUI_CORE_SLOT(member, type, symbol) type member = nullptr;
    QEL_GUI_FIRST_BINDING_TABLE(QEL_GUI_CORE_SLOT)
    QEL_GUI_SECOND_BINDING_TABLE(QEL_GUI_CORE_SLOT)
#undef QEL_GUI_CORE_SLOT
};

// The process's one set of pointers; null until bound.
GuiCoreFunctions& core();

// Each binds its list in order from the application's core module, asking
// the application for the handle once per name. The first missing name is
// reported by the binder, which throws module::MissingEntryPoint; the slots
// before it stay bound, those after it untouched.
void bindFirstTable();
void bindSecondTable();

}  // namespace qel::targetgui
