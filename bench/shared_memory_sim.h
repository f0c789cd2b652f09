// qelvarsim started as its own process and connected over the shared-memory
// link, with the core linked into the benchmark.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <optional>
#include <string>

#include "bench/round_trips.h"
#include "core/api/env.h"
#include "core/api/in1.h"
#include "core/target/control/target_control.h"
#include "core/target/monitor/monitor.h"
#include "tests/support/sim_process.h"

namespace qel::bench {

inline bool connectSimulator(std::optional<qel::test::SimProcess>& sim) {
    static void* const transport = dlopen((std::string(QELVAR_LIB_DIR) + "/libparlex.so").c_str(), RTLD_NOW);
    if (!transport || ENV_SetParlexInstance(transport) != 1) return false;
    std::string why;
    sim = qel::test::SimProcess::start("SIMD", {}, why);
    if (!sim || sim->firstLine() != "serving SIMD") return false;
    qel::core::monitor::monitor().context.hooks.programPath = [] { return std::string(QELVAR_BIN_DIR) + "/qelvar"; };
    IN1_SetEnv("MONTIVO", 10, 0);
    std::string host = "SIMD", port = "0";
    return IN1_Init(282, host.data(), port.data()) == 1 && IN1_init_inter() == 1;
}

}  // namespace qel::bench
