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
    // A pause after every block of reply bytes a device link hands out, as a
    // slow link has; 0 none.
    uint32_t paceMilliseconds = 0;
    std::string simulatorName;  // "SIMA" .. "SIMG" for the shared-memory link
    char kind = 'F';
    std::optional<FirmwareVersion> version;
    std::vector<MemoryArea> areas;
    // Areas on an 8-bit bus: one byte per bus cycle.
    std::vector<MemoryArea> byteWideAreas;
    // --help or -h: the usage is asked for, nothing is served.
    bool help = false;
};

inline constexpr const char* kUsage =
    "usage: qelvarsim (--tcp PORT | --udp PORT [--udp-faults] | --usb | --lpt BASE [--chain N]\n"
    "                  | --lpt-port BASE | --card KIND:BASE | --card-port KIND:BASE | --pty\n"
    "                  | SIMA..SIMG) [--lpt-modes epp,ecp,byte,nibble] [--pace MS]\n"
    "                 [--kind F|1|A|2|3|4]\n"
    "                 [--fw-version MAJOR.MINOR.REVISION] [--ram FIRST-LAST]\n"
    "                 [--rom FIRST-LAST] [--sfr FIRST-LAST] [--bus8 FIRST-LAST]\n"
    "  Started as SIMA..SIMG (through the links of those names) it serves that\n"
    "  simulator link. Version fields and addresses are hexadecimal; the areas\n"
    "  replace the default map, in which all 16 MB are RAM. --bus8 puts an area\n"
    "  on an 8-bit bus (one byte per bus cycle). --udp serves the LAN emulator\n"
    "  on PORT and its query port PORT + 1; port 0 picks free ports. The device\n"
    "  links serve the driver's device socket in the user's folder; --lpt-port\n"
    "  and --card-port serve the port registers at BASE (hexadecimal).\n"
    "  --pace makes a device link slow: it pauses MS milliseconds (decimal,\n"
    "  at most 10000) after every 4096 reply bytes it hands to the host.\n"
    "\n"
    "  Every kind has the come registers: bit 0 of the byte at 000009h arms\n"
    "  a match on the address in 000010h-000012h (least significant byte\n"
    "  first). A program arriving there while armed takes the address-match\n"
    "  interrupt before the instruction executes: FLG and PC are pushed as\n"
    "  INT pushes them and the handler's address is read from the fixed\n"
    "  vector at FFFFDCh. The instruction a REIT returns to is not matched\n"
    "  again.\n"
    "\n"
    "  Kinds F and 1 are monitors; A is a monitor with a trace; 2, 3 and 4 are\n"
    "  emulators with trace, events, protection and measurement. The firmware\n"
    "  defines these meanings:\n"
    "  - trace: up to 65,536 bus cycles of running and stepping, numbered\n"
    "    -32768..32767 with cycle 0 at the pass point (or the last cycle). Each\n"
    "    run or step records afresh. Code fetches fill a prefetch queue; the\n"
    "    cycle after one where an instruction leaves the queue carries the\n"
    "    queue status. Time stamps count clock cycles, two per bus cycle.\n"
    "  - events (\"10\"): type 0 a data access from word 1 to word 2 (word 4:\n"
    "    0 either direction, 1 reads, 2 writes); type 2 the program arriving\n"
    "    at an address from word 1 to word 2; other types never occur. Logic\n"
    "    mode 1 needs every selected event, others any; pattern values are\n"
    "    pass counts. Events 0-5 stop the program (cause 8; the third status\n"
    "    digit of \"35\" names the event), events 6-11 set the trace pass\n"
    "    point. State-transition tables are kept and read back.\n"
    "  - protection (\"29\"): attribute bits 1 read, 2 write, 4 fetch; all\n"
    "    areas start at 7. A forbidden access stops the program before the\n"
    "    instruction completes (cause 9; fifth status digit 1, 2 or 4).\n"
    "  - watchdog (\"18\"): disabling it resets the processor.\n"
    "  - map (\"C0\"): on an emulator, setting an area drops the software\n"
    "    breakpoints and answers \"f\" when there were any.\n"
    "  - measurement (\"81\" with a=0, b=0): bus time from the start event\n"
    "    (c) to the end event (d), events 0-5; \"A1\" gives the longest,\n"
    "    shortest and total time and the count, \"85\" each time in turn.\n";

// Parses argv (argv[0] included). On failure returns nullopt with a message.
std::optional<SimOptions> parseOptions(const std::vector<std::string>& args, std::string& error);

// "SIMA".."SIMG" in any letter case, upper-cased; nullopt for anything else.
std::optional<std::string> simulatorName(const std::string& text);

}  // namespace qel::sim
