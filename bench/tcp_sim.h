// qelvarsim started as its own process and connected over TCP, with the
// core linked into the benchmark, and a small program to stop in.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "core/api/env.h"
#include "core/api/in1.h"
#include "core/target/monitor/monitor.h"
#include "tests/support/sim_process.h"

namespace qel::bench {

inline bool connectSimulatorOverTcp(std::optional<qel::test::SimProcess>& sim) {
    static void* const transport = dlopen((std::string(QELVAR_LIB_DIR) + "/libparlex.so").c_str(), RTLD_NOW);
    if (!transport || ENV_SetParlexInstance(transport) != 1) return false;
    std::string why;
    sim = qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
    if (!sim) return false;
    const auto colon = sim->firstLine().rfind(':');
    if (colon == std::string::npos) return false;
    std::string host = "127.0.0.1";
    std::string port = sim->firstLine().substr(colon + 1);
    qel::core::monitor::monitor().context.hooks.programPath = [] { return std::string(QELVAR_BIN_DIR) + "/qelvar"; };
    IN1_SetEnv("MONTIVO", 10, 0);
    return IN1_Init(282, host.data(), port.data()) == 1 && IN1_init_inter() == 1;
}

// loop: JSR.A 002000; INC.W A0; JMP.A 001000 / 002000: NOP; RTS, with the
// program counter at the loop and the stack below 0x4000.
inline void putStopLoop() {
    const std::uint8_t loop[] = {0xCD, 0x00, 0x20, 0x00, 0xA1, 0x8E, 0xCC, 0x00, 0x10, 0x00};
    const std::uint8_t function[] = {0xDE, 0xDF};
    IN1_Put_Mem(0x1000, sizeof loop, loop);
    IN1_Put_Mem(0x2000, sizeof function, function);
    IN1_Put_reg(17, 0x4000);
    IN1_Put_PC(0x1000);
}

// Connected with the stop loop in place; says so on standard error when
// qelvarsim did not start.
inline bool startStopLoopOverTcp(std::optional<qel::test::SimProcess>& sim) {
    if (!connectSimulatorOverTcp(sim)) {
        std::fprintf(stderr, "qelvarsim did not start\n");
        return false;
    }
    putStopLoop();
    return true;
}

}  // namespace qel::bench
