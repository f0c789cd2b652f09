#pragma once
// The simulator's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "simtarget/firmware_identity.h"
#include "simtarget/target_memory.h"
#include "transport/parallel/lpt_port.h"

namespace qel::sim {

enum class LinkKind { Tcp, Pty, SharedMemory, Udp, Usb, LptDriver, LptPort, Card, CardPort };

struct SimOptions {
    LinkKind link = LinkKind::Tcp;
    uint16_t tcpPort = 0;
    uint16_t udpPort = 0;
    bool udpFaults = false;  // the LAN emulator's fault mode
    // The parallel port's base, the modes it offers (best first) and the
    // emulators chained behind it.
    uint32_t portBase = transport::lpt::kBaseSecond;
    std::vector<transport::lpt::Mode> lptModes{transport::lpt::Mode::Epp, transport::lpt::Mode::Ecp,
                                               transport::lpt::Mode::Byte, transport::lpt::Mode::Nibble};
    int chain = 1;
    // The parallel card: kind 4 (PC card) or 5 (ISA card) at portBase.
    int cardKind = 5;
    std::string simulatorName;  // "SIMA" .. "SIMG" for the shared-memory link
    char kind = 'F';
    std::optional<FirmwareVersion> version;
    std::vector<MemoryArea> areas;
};

inline constexpr const char* kUsage =
    "usage: qelvarsim (--tcp PORT | --udp PORT [--udp-faults] | --usb | --lpt BASE [--chain N]\n"
    "                  | --lpt-port BASE | --card KIND:BASE | --card-port KIND:BASE | --pty\n"
    "                  | SIMA..SIMG) [--lpt-modes epp,ecp,byte,nibble]\n"
    "                 [--kind F|1|A]\n"
    "                 [--fw-version MAJOR.MINOR.REVISION] [--ram FIRST-LAST]\n"
    "                 [--rom FIRST-LAST] [--sfr FIRST-LAST]\n"
    "  Started as SIMA..SIMG (through the links of those names) it serves that\n"
    "  simulator link. Version fields and addresses are hexadecimal; the areas\n"
    "  replace the default map, in which all 16 MB are RAM. --udp serves the LAN\n"
    "  emulator on PORT and its query port PORT + 1; port 0 picks free ports.\n"
    "  The device links serve the driver's device socket in the user's folder;\n"
    "  --lpt-port and --card-port serve the port registers at BASE (hexadecimal).\n";

// Parses argv (argv[0] included). On failure returns nullopt with a message.
std::optional<SimOptions> parseOptions(const std::vector<std::string>& args, std::string& error);

// "SIMA".."SIMG" in any letter case, upper-cased; nullopt for anything else.
std::optional<std::string> simulatorName(const std::string& text);

}  // namespace qel::sim
