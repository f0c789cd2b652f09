#include "core/api/load.h"

extern "C" {

// Nothing is loaded yet that could be dropped.
std::int32_t LOAD_Close() { return 1; }

}
