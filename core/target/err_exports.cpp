/*
 * Gives C callers access to the one error state of the process; slot checks and text cutting are
 * left to that state.
 */
#include "core/api/err.h"
#include "core/target/error_state.h"

using qel::core::errorState;

extern "C" {

void ERR_SetErrID(std::uint32_t error) { errorState().setError(error); }
std::uint32_t ERR_GetErrID() { return errorState().error(); }
void ERR_InitTable() { errorState().clear(); }
void ERR_SetErrdata(std::int32_t slot, std::uint32_t value) { errorState().setValue(slot, value); }
std::uint32_t ERR_GetErrdata(std::int32_t slot) { return errorState().value(slot); }
// Null is stored as an empty text, since a std::string_view must not be built from a null pointer.
void ERR_SetErrstr(std::int32_t slot, const char* text) {
    errorState().setText(slot, text ? text : "");
}
const char* ERR_GetErrstr(std::int32_t slot) { return errorState().text(slot); }

}
