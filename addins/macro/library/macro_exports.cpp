// The exports: each binds the library on its first call and hands over to
// the engines; without the core functions the library acts as if absent.
#include "addins/macro/api/ybengine.h"
#include "addins/macro/library/macro_library.h"
#include "addins/macro/services/shared_values.h"
#include "host/frame/errors/err_functions.h"

using qel::macro::macroLibrary;

extern "C" {

void LoadMacroFile(const char* path) {
    if (!macroLibrary().ensureBound()) return;
    macroLibrary().engines().loadMacroFile(path);
}

int LoadMacroCommand(const char* path, int argc, char** argv) {
    if (!macroLibrary().ensureBound()) {
        ERR_SetErrMsg(qel::macro::kErrorNotSupported);
        return 0;
    }
    return macroLibrary().engines().loadMacroCommand(path, argc, argv);
}

void DEZU_exit_event() { qel::macro::sharedValues().clear(); }
}
