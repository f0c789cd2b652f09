// The shipped library binds the core when it is loaded; the host loads it
// only after its application object holds the core's handle.
#include "addins/rtos/library/rtos_library.h"

namespace {

[[gnu::constructor]] void attachRtosLibrary() { qel::rtos::rtosLibrary().attach(); }

}  // namespace
