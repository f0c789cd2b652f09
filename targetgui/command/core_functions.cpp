/*
 * Fills the one shared set of core pointers, expanding each binding table into one ProcBinder per
 * entry; a slot is null until its table is bound, so binding comes before any call through it.
 */
#include "targetgui/command/core_functions.h"

#include "host/frame/app/vqb_core_app.h"
#include "platform/module/proc_binder.h"

namespace qel::targetgui {

GuiCoreFunctions& core() {
    static GuiCoreFunctions functions;
    return functions;
}

#define QEL_GUI_CORE_BIND(member, type, symbol) \
    module::ProcBinder(functions.member, vqbApp().GetVqbDllInstance(), symbol);

void bindFirstTable() {
    GuiCoreFunctions& functions = core();
    QEL_GUI_FIRST_BINDING_TABLE(QEL_GUI_CORE_BIND)
}

void bindSecondTable() {
    GuiCoreFunctions& functions = core();
    QEL_GUI_SECOND_BINDING_TABLE(QEL_GUI_CORE_BIND)
}

#undef QEL_GUI_CORE_BIND

}  // namespace qel::targetgui
