// Least bodies of exports that the loaders, the expression evaluator and the
// second target layer will provide: target control calls them by name, and
// until a program can be loaded they answer that nothing is loaded.
#include "core/api/in2.h"
#include "core/target/control/pending_services.h"
#include "core/target/error_state.h"

namespace {
constexpr std::uint32_t kNoObject = 1560;
constexpr std::uint32_t kNoLine = 1564;
constexpr std::uint32_t kNoSourceInfo = 1573;
}  // namespace

extern "C" {

std::int32_t LOAD_Inval() { return LOAD_Close(); }

std::int32_t LOAD_IsLoading() { return 0; }

std::int32_t LOAD_ChkSrcInfo() {
    qel::core::errorState().raise(kNoSourceInfo);
    return 0;
}

std::int32_t LOAD_AddrToLine(std::uint32_t, std::uint16_t*, std::uint32_t*) {
    qel::core::errorState().raise(kNoLine);
    return 0;
}

std::int32_t LOAD_SetAddrScope(std::uint32_t) {
    qel::core::errorState().raise(kNoObject);
    return 0;
}

std::int32_t CEXP_Set_Scope(std::uint32_t) { return 0; }

// The second layer keeps nothing the monitor must be told on these targets
// until its own set-up is built.
int IN2_Init() { return 1; }

}
