/*
 * Fills one image with the symbols, tables and two labels that the task-pause tests read, each
 * under its own name so that a test can change or omit it.
 */
#include "tests/support/kernel_image/task_pause_image.h"

namespace qel::test {

KernelImage pauseKernel() {
    KernelImage k;
    k.lineInfo = true;
    k.labels = {{"_start", 0}, {"worker", 1}};
    k.values = {{"__KN_TASK_PAUSE", 1}, {"USE_TIMER", 1},      {"__NUM_TSK", 3},
                {"FAR_MSG_MODEL", 0},   {"__UNIT_TIME", 1},    {"__SYS_INITIAL", 0x10100},
                {"__END_INIT", 0x10200}, {"kn_version", 0x1200}};
    // The first two entries are the addresses of the labels `_start` and `worker`, so they change
    // together. Status 0x42 is the pause bit 0x40 with state 2.
    k.tables = {{"__D_TCB_ENT", {4, {kCodeBase, kCodeBase + 1, 0x12345}}},
                {"__TCB_stat", {1, {0x01, 0x42, 0x03}}},
                {"__DBG_MODE", {1, {0x80}}},
                {"__SYS_ISS", {2, {0, 0, 0, 0, 0}}},
                {"__BRKtsk", {1, {0}}},
                {"__TCB_sp", {4, {0, kPauseStackTop, kPauseStackTop + 0x10}}},
                {"__D_TCB_CTX", {1, {0xFF, 0, 0xFF, 4, 0xFF, 8}}},
                {"__RUNtsk", {1, {1}}},
                {"__susPC", {4, {0xAB012345}}}};
    return k;
}

}  // namespace qel::test
