// The settings target control reads and writes.
#pragma once

#include "core/target/settings_keys.h"

namespace qel::core::control::keys {

inline constexpr settings::IntKey kTimeOut{"OTHER", "TimeOut", 30};
inline constexpr settings::IntKey kStopEmulator{"OTHER", "STOPEMULATOR", 1};
inline constexpr settings::IntKey kMonitorDebug{"OTHER", "MonitorDebug", 0};
inline constexpr settings::IntKey kUseEm9300{"INIT", "USE_EM9300", 0};
inline constexpr settings::IntKey kRamMonitorSize{"INIT", "RRAM_SIZE", 1024};
inline constexpr settings::IntKey kPort{"PARLEX", "Port", 0};
inline constexpr settings::TextKey kIpAddress{"PARLEX", "IPADDR", 256};
inline constexpr settings::TextKey kSerialNumber{"PARLEX", "SERIALNO", 256};
inline constexpr settings::TextKey kEppType{"PARLEX", "EPPTYPE", 16};

}  // namespace qel::core::control::keys
