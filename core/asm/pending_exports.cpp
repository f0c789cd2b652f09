// Stand-in for the loaders' symbol look-up that the disassembler calls. It
// answers "no symbol" until the loaders provide the real function, which
// replaces this file.
#include "core/api/load.h"
#include "core/target/error_state.h"

namespace {
constexpr std::uint32_t kNoSymbol = 1561;
}  // namespace

extern "C" {

QEL_EXPORT const char* LOAD_ValToSym(std::int32_t, std::uint32_t) {
    qel::core::errorState().raise(kNoSymbol);
    return nullptr;
}

}
