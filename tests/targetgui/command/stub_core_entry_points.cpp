// Every name of the command language's two binding lists, each a function
// that does nothing. Weak, so that the few the tests give behaviour (in
// stub_core_behaviour.cpp) replace them.
#include "targetgui/command/core_binding_tables.h"

#define QEL_STUB_ENTRY(member, type, symbol)                                       \
    extern "C" __attribute__((weak, visibility("default"))) void qel_stub_##member() \
        __asm__(symbol);                                                           \
    extern "C" void qel_stub_##member() {}

QEL_GUI_FIRST_BINDING_TABLE(QEL_STUB_ENTRY)
QEL_GUI_SECOND_BINDING_TABLE(QEL_STUB_ENTRY)
