// The core calls of the kernel trace with the parameters their callers
// pass. The core declares some of the trace-event calls without
// parameters; the library binds them under those types, and these helpers
// call them with the ones the calls take.
#pragma once

#include "addins/rtos/library/core_functions.h"

#include <array>
#include <cstdint>

namespace qel::rtos {

inline constexpr std::size_t kEventWords = 13;
using EventEntry = std::array<std::uint32_t, kEventWords>;

using GetRttDataFn = int (*)(std::uint32_t cycle, QelTraceRecord* out);
using SetEvFn = int (*)(std::int32_t* table, std::uint32_t event, std::uint32_t, std::uint32_t, std::uint32_t,
                        std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                        std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t);
using SetEvCombiFn = int (*)(QelCombinationRecord* record, std::uint32_t logic, std::uint32_t* first,
                             std::uint32_t* second);

int getRttData(const RtosCoreFunctions& core, std::uint32_t cycle, QelTraceRecord& out);
int setEv(const RtosCoreFunctions& core, std::int32_t* table, std::uint32_t event, const EventEntry& values);
int setEvCombi(const RtosCoreFunctions& core, QelCombinationRecord* record, std::uint32_t logic,
               std::uint32_t* first, std::uint32_t* second);

// For a table of core functions made by hand (a test's fakes): the typed
// function stored where the binding keeps it.
template <typename Bound, typename Typed>
Bound asBound(Typed typed) {
    return reinterpret_cast<Bound>(reinterpret_cast<void (*)()>(typed));
}

}  // namespace qel::rtos
