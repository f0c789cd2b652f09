// Least bodies of exports that the second target layer will provide: target
// control calls them by name.
#include "core/api/in2.h"
#include "core/target/control/pending_services.h"
#include "core/target/error_state.h"

extern "C" {

// The second layer keeps nothing the monitor must be told on these targets
// until its own set-up is built.
int IN2_Init() { return 1; }

}
