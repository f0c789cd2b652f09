// The settings target control reads and writes.
#pragma once

#include "core/target/settings_keys.h"
#include "platform/settings/bounded_setting.h"

namespace qel::core::control::keys {

inline constexpr settings::IntKey kTimeOut{"OTHER", "TimeOut", 30};
inline constexpr settings::IntKey kStopEmulator{"OTHER", "STOPEMULATOR", 1};
inline constexpr settings::IntKey kMonitorDebug{"OTHER", "MonitorDebug", 0};
inline constexpr settings::IntKey kUseEm9300{"INIT", "USE_EM9300", 0};
inline constexpr settings::IntKey kRamMonitorSize{"INIT", "RRAM_SIZE", 1024};
// The host's windows copy the area whole, several times over: a size beyond
// any target's monitor window would have them fill gigabytes at start.
inline constexpr qel::settings::SettingRange kRamMonitorBytes{0, 0x100000};
inline constexpr settings::IntKey kPort{"PARLEX", "Port", 0};
inline constexpr settings::TextKey kIpAddress{"PARLEX", "IPADDR", 256};
inline constexpr settings::TextKey kSerialNumber{"PARLEX", "SERIALNO", 256};
inline constexpr settings::TextKey kEppType{"PARLEX", "EPPTYPE", 16};

}  // namespace qel::core::control::keys
