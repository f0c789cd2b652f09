// Stand-ins for exports of target control that the disassembler calls. They
// answer "not available" until target control provides the real functions,
// which replace this file.
#include "core/api/in1.h"
#include "core/target/error_state.h"

namespace {
constexpr std::uint32_t kAddressOutOfRange = 6601;
constexpr std::uint32_t kUnmapped = 6607;
}  // namespace

extern "C" {

QEL_EXPORT int IN1_Get_Mem(std::uint32_t, std::uint32_t, std::uint8_t*) {
    qel::core::errorState().raise(kAddressOutOfRange);
    return 0;
}

QEL_EXPORT int IN1_Check_Map(std::uint32_t, std::uint32_t, std::uint32_t* mapped, std::uint32_t*) {
    if (mapped) *mapped = 0;
    qel::core::errorState().raise(kUnmapped);
    return 0;
}

QEL_EXPORT std::int32_t IN1_Get_service_info(std::int32_t) { return 0; }

}
