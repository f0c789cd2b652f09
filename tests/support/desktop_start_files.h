// What a desktop start over the built libraries reads besides them: the
// libraries' paths, the product's MCU file and the profile's link over TCP
// to a qelvarsim.
#pragma once

#include "core/api/link_time_out.h"
#include "platform/settings/private_profile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qel::test {

// The number as the profile stores a port: upper-case hex, no prefix.
inline std::string hexText(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

inline std::string builtLibrary(const char* name) { return std::string(QELVAR_LIB_DIR "/") + name; }

#ifdef QELVAR_SOURCE_DIR
// The settings `scripts/run --desktop` writes from
// examples/desktop_settings.ini.in: the programs' folder, and the port as
// qelvarsim's first line gives it in brackets ("... (A585)"). Empty when
// the template cannot be read.
inline std::string desktopRunSettings(const std::string& binFolder, const std::string& simulatorLine) {
    std::ifstream in(QELVAR_SOURCE_DIR "/examples/desktop_settings.ini.in");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto open = simulatorLine.find('(');
    const std::string port = simulatorLine.substr(open + 1, simulatorLine.find(')') - open - 1);
    const auto replaceAll = [&text](const std::string& from, const std::string& to) {
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    };
    replaceAll("@BIN@", binFolder);
    replaceAll("@LANPORT@", port);
    return text;
}
#endif

// The desktop's profile in the folder, naming a definition file beside it
// that binds the built libraries (`coreLibrary` as the core), both start-up
// sheets hidden.
inline void writeDefinitionFiles(const std::filesystem::path& folder,
                                 const std::string& coreLibrary = "libqelvardll.so") {
    const auto definition = folder / "board.def";
    std::ofstream(folder / "qelvar.ini") << "[Setting]\nNextHide=1\nDefFileName=" << definition.string() << "\n";
    std::ofstream(definition) << "[DLLNAME]\nVQBDLL=" << coreLibrary
                              << "\nVQBGUI=libqelvargui.so\nPARLEX=libparlex.so\n";
}

// The product's "dulo.mcu" in the folder: its memory map and eight
// breakpoints.
inline std::filesystem::path writeMcuFile(const std::filesystem::path& folder) {
    const auto mcu = folder / "dulo.mcu";
    std::ofstream(mcu) << "0\n3FF\n400\n2BFF\nF80000\nFFFFFF\n[BreakPoint]\nCount=8\n";
    return mcu;
}

// The link over TCP to qelvarsim at the port, the MCU file, the settings
// sheets hidden and no single-instance lock shared with other runs. The
// link's time-out bounds each silence of the target: the tests hold the
// simulator still until the desktop gives a sign (a call read, a box
// shown), which a busy machine can put off for many seconds, and no test
// waits for the time-out to pass, so it is the product's own default.
inline void putTcpLink(settings::PrivateProfile& profile, int port, const std::filesystem::path& mcu) {
    profile.putString("INIT", "MULTIBOOT", "1");
    profile.putString("PARLEX", "IF", "2");
    profile.putString("PARLEX", "IPADDR", "127.0.0.1");
    profile.putString("PARLEX", "LANPORT", hexText(port));
    profile.putString("MCU", "PATH", mcu.string());
    profile.putString("OTHER", "TIMEOUT", std::to_string(core::kLinkTimeOutDefault));
    profile.putString("OTHER", "HIDE", "1");
    profile.putString("EMEM", "NextHide", "1");
}

}  // namespace qel::test
