// The evaluator's scope selection: the database's scope and the frame base
// the location evaluation uses with it.
#include "core/api/cexp.h"
#include "core/cppdb/location_evaluator.h"

extern "C" QEL_EXPORT std::int32_t CEXP_Set_Scope(std::uint32_t address) {
    return qel::core::cppdb::selectEvaluationScope(address) ? 1 : 0;
}
