// Everything the core library's frame keeps once per library: its module
// handle, the settings access, the transport binding, the event channel, the
// busy-wait pump and the core's dialogs. One object, reached through
// coreFrame(), lives as long as the library.
#pragma once

#include "core/target/busy_wait_pump.h"
#include "core/target/core_dialogs.h"
#include "core/target/env_settings.h"
#include "core/target/event_channel.h"
#include "core/target/transport_binding.h"
#include "platform/portable_types.h"

namespace qel::core {

class CoreFrame {
public:
    CoreFrame();
    CoreFrame(const CoreFrame&) = delete;
    CoreFrame& operator=(const CoreFrame&) = delete;

    // The library's own module; the resource module of its dialogs.
    ModuleHandle instance() const { return instance_; }
    void setInstance(ModuleHandle instance) { instance_ = instance; }

    EnvSettings& settings() { return settings_; }
    TransportBinding& transport() { return transport_; }
    EventChannel& events() { return events_; }
    BusyWaitPump& pump() { return pump_; }
    CoreDialogs& dialogs() { return dialogs_; }

private:
    ModuleHandle instance_ = nullptr;
    EnvSettings settings_;
    TransportBinding transport_;
    EventChannel events_;
    BusyWaitPump pump_;
    CoreDialogs dialogs_;
};

// Never destroyed: the library's unload code still reaches it after the
// process has begun to tear its objects down.
CoreFrame& coreFrame();

}  // namespace qel::core
