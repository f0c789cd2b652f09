// A stand-in core library exporting every entry point the host binds. Each
// name is a weak alias of one function that does nothing and answers 0; the
// ones whose calls the tests follow are defined in stub_core_recorded.cpp
// and take precedence.
#include "host/frame/app/core_entry_point_list.h"

extern "C" __attribute__((visibility("default"))) long qel_stub_entry() { return 0; }

#define QEL_STUB_ALIAS(name) asm(".weak " #name "\n.set " #name ", qel_stub_entry\n");
#define QEL_STUB_ALIAS_CPP(name, symbol, declaration) \
    asm(".weak " symbol "\n.set " symbol ", qel_stub_entry\n");
QEL_CORE_ENTRY_POINTS(QEL_STUB_ALIAS, QEL_STUB_ALIAS, QEL_STUB_ALIAS_CPP)
