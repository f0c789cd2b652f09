// What target control asks of the evaluator and the loaders by name.
#pragma once

#include "core/api/cexp.h"
#include "core/api/load.h"

#include <cstdint>
