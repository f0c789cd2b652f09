// Location2Addr: the location evaluation for the expression evaluator.
#include "core/api/cppdb.h"
#include "core/cppdb/location_evaluator.h"

// Frame-relative steps use the base of the scope chosen last, so choose the scope first. Either
// output may be null; on failure neither is written.
extern "C" QEL_EXPORT bool Location2Addr(const CVLocationList* steps, std::uint32_t* result,
                                         int* isRegister) {
    using namespace qel::core::cppdb;
    const auto evaluated = evaluateLocation(steps, locationTarget(), frameBaseState().current);
    if (!evaluated) return false;
    if (result) *result = evaluated->value;
    if (isRegister) *isRegister = evaluated->isRegister ? 1 : 0;
    return true;
}
