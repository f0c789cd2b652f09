// The settings a load and the download read from the core's settings file.
#pragma once

#include "core/target/settings_keys.h"

namespace qel::core::loaders::load_settings {

inline constexpr settings::TextKey kSearchPath{"INIT", "PATH", 2048};
inline constexpr settings::TextKey kTempDir{"INIT", "TEMP", 260};
inline constexpr settings::IntKey kUseEmulator{"INIT", "USE_EM9300", 0};
inline constexpr settings::IntKey kCrossType{"OTHER", "OMF", -1};
inline constexpr settings::IntKey kFileType{"OTHER", "FMT", -1};
inline constexpr settings::IntKey kOnDemand{"OTHER", "ONDEMAND", 0};
inline constexpr settings::IntKey kDownloadTimeOut{"OTHER", "TimeOutOnDownload", 120};

}  // namespace qel::core::loaders::load_settings
