/*
 * Implements EmemTarget on the core's entry points, looked up by name at each call. A result of 1
 * is success and anything else becomes false, so callers see only that a call failed and get the
 * reason from the error functions.
 */
#include "targetgui/settings/emem_target.h"

#include "host/frame/app/run_state.h"
#include "targetgui/settings/core_entry.h"

namespace qel::targetgui {
namespace {

class CoreEmemTarget final : public EmemTarget {
public:
    bool mcuStatus(std::array<std::int32_t, 5>& l) override {
        return coreEntry<fn::GetMcuStatus>("in2_get_mcu_status")(&l[0], &l[1], &l[2], &l[3], &l[4]) == 1;
    }
    bool emulationMemorySize(char& code) override {
        return coreEntry<fn::GetEmuMemSize>("in2_get_emu_mem_size")(&code) == 1;
    }
    bool running() override {
        // A failed query also counts as not running.
        std::int32_t state = 0;
        return coreEntry<fn::CheckRun>("IN1_Check_run")(&state) == 1 && state == host::kTargetRunning;
    }
    bool setEmemData(const std::array<std::uint32_t, 7>& words) override {
        return coreEntry<fn::SetEmemData>("in2_set_emem_data")(words.data()) == 1;
    }
    bool putMap(std::int32_t position, char map) override {
        // The entry point needs somewhere to put this value; it is not passed on.
        std::uint32_t state = 0;
        return coreEntry<fn::PutMap>("IN2_Put_map")(position, map, &state) == 1;
    }
};

}  // namespace

std::unique_ptr<EmemTarget> makeCoreEmemTarget() { return std::make_unique<CoreEmemTarget>(); }

}  // namespace qel::targetgui
