#include "core/target/control/target_control.h"

#include "core/api/in2.h"

#include "core/target/control/control_settings.h"
#include "core/target/control/target_tables.h"
#include "core/target/core_frame.h"

#include <filesystem>
#include <new>
#include <system_error>

namespace qel::core::control {

TargetControl::TargetControl()
    : link_(coreFrame().transport()),
      cache_([this](std::uint32_t base, char access, std::span<std::uint8_t> data) {
          return memory_.dump(base, access, data);
      }),
      memory_(*this), registers_(*this), run_(*this), breakpoints_(*this), ramMonitor_(*this),
      connection_(*this), setup_(*this), runStatus_(*this), measurement_(*this), combinations_(*this),
      protection_(*this), map_(*this), traceSettings_(*this), traceViews_(*this) {
    // Whatever the target recorded before a run, a step, a reset or a
    // clear of the trace is gone.
    monitor().context.hooks.traceDiscarded = [this] { traceViews_.discard(); };
}

void TargetControl::attachLink() {
    // The monitor's own wiring keeps its events, time-out and waits; the link
    // is ours so that connecting, closing and the frame count go through it.
    monitor().context.protocol.setLink(&link_);
}

void TargetControl::raise(std::int32_t code) { coreFrame().events().happen(code); }

std::int32_t TargetControl::serviceInfo(std::int32_t number) { return serviceAnswer(number, kind()); }

void TargetControl::clearTargetCaches() {
    cache_.clear();
    clearCoverageCache();
    monitor().context.state[monitor::MonitorState::RegistersValid] = 0;
}

bool TargetControl::initSecondLayer() {
    if (IN2_Init() == 0) return false;
    return monitor().events.initialise();
}

std::string TargetControl::programPath() {
    if (monitor().context.hooks.programPath) return monitor().context.hooks.programPath();
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

TargetControl& targetControl() {
    // Never destroyed: the library's unload code still ends the connection.
    alignas(TargetControl) static unsigned char storage[sizeof(TargetControl)];
    static TargetControl* const instance = ::new (storage) TargetControl();
    return *instance;
}

}  // namespace qel::core::control
