// What target control asks of the evaluator and the loaders, whose exports
// still have stand-in bodies.
#pragma once

#include "core/api/cexp.h"
#include "core/api/load.h"

#include <cstdint>
