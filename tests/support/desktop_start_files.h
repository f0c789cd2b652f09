// What a desktop start over the built libraries reads besides them: the
// libraries' paths, the product's MCU file and the profile's link over TCP
// to a qelvarsim.
#pragma once

#include "platform/settings/private_profile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace qel::test {

// The number as the profile stores a port: upper-case hex, no prefix.
inline std::string hexText(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

inline std::string builtLibrary(const char* name) { return std::string(QELVAR_LIB_DIR "/") + name; }

// The product's "dulo.mcu" in the folder: its memory map and eight
// breakpoints.
inline std::filesystem::path writeMcuFile(const std::filesystem::path& folder) {
    const auto mcu = folder / "dulo.mcu";
    std::ofstream(mcu) << "0\n3FF\n400\n2BFF\nF80000\nFFFFFF\n[BreakPoint]\nCount=8\n";
    return mcu;
}

// The link over TCP to qelvarsim at the port, the MCU file, the settings
// sheets hidden and no single-instance lock shared with other runs.
inline void putTcpLink(settings::PrivateProfile& profile, int port, const std::filesystem::path& mcu) {
    profile.putString("INIT", "MULTIBOOT", "1");
    profile.putString("PARLEX", "IF", "2");
    profile.putString("PARLEX", "IPADDR", "127.0.0.1");
    profile.putString("PARLEX", "LANPORT", hexText(port));
    profile.putString("MCU", "PATH", mcu.string());
    profile.putString("OTHER", "TIMEOUT", "5");
    profile.putString("OTHER", "HIDE", "1");
    profile.putString("EMEM", "NextHide", "1");
}

}  // namespace qel::test
