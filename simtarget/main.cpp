// qelvarsim: a Dulo board with its monitor, served on one link.

#include <cstdio>
#include <string>
#include <vector>

#include "simtarget/execution_thread.h"
#include "simtarget/pty_link_server.h"
#include "simtarget/shared_memory_link_server.h"
#include "simtarget/shutdown_signal.h"
#include "simtarget/sim_options.h"
#include "simtarget/simulated_board.h"
#include "simtarget/tcp_link_server.h"
#include "simtarget/udp_link_server.h"
#include "simtarget/usb_device.h"
#include "simtarget/lpt_driver_device.h"
#include "simtarget/lpt_port_device.h"
#include "simtarget/card_device.h"
#include "transport/card/card_registers.h"
#include "platform/device/port_io.h"
#include "transport/usb/usb_requests.h"

namespace {

// The port in decimal, and in hexadecimal as the desktop's link settings
// store it, so that either can be copied from here.
void printListening(unsigned port) {
    std::printf("listening on 127.0.0.1:%u (%X)\n", port, port);
}

// Returns the exit status so that callers can report and leave in one statement. Status 1 is a
// failure while starting or serving; a bad command line ends with 2.
int fail(const std::string& message) {
    std::fprintf(stderr, "qelvarsim: %s\n", message.c_str());
    return 1;
}

}  // namespace

// Serves one device socket until shutdown.
int serveDevice(const char* name, qel::device::DeviceHandler& handler) {
    std::string error;
    auto server = qel::device::DeviceServer::open(name, error);
    if (!server) return fail(error);
    // Printed only once the socket is open, so whoever waits for this line can connect. Without
    // the flush it would sit in the buffer when stdout is a pipe, as serve() does not return until
    // the end.
    std::printf("serving %s\n", name);
    std::fflush(stdout);
    if (!server->serve(handler, qel::sim::shutdownSignal().fd(), error)) return fail(error);
    return 0;
}

int main(int argc, char** argv) {
    using namespace qel::sim;
    std::string error;
    auto options = parseOptions(std::vector<std::string>(argv, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "qelvarsim: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    // Help that was asked for goes to stdout with status 0; after a mistake the same text goes to
    // stderr.
    if (options->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The simulator link's program outlives the debugger that started it; the
    // others are test equipment that ends with its parent.
    const bool endWithParent = options->link != LinkKind::SharedMemory;
    // Must succeed before a server is given shutdownSignal().fd(), the descriptor through which
    // each serve() call learns that it should end.
    if (!shutdownSignal().install(endWithParent)) return fail("cannot install signal handlers");

    SimulatedBoard board(*options);
    // Declared after the board because it works on board.run: locals are destroyed in reverse
    // order, so the thread object goes first.
    ExecutionThread execution(board.run);

    switch (options->link) {
    case LinkKind::Tcp: {
        auto server = TcpLinkServer::open(options->tcpPort, error);
        if (!server) return fail(error);
        // Prints the port the server reports, not the option.
        printListening(server->port());
        std::fflush(stdout);
        if (!server->serve(board.session, shutdownSignal().fd(), error)) return fail(error);
        return 0;
    }
    case LinkKind::Udp: {
        auto server = UdpLinkServer::open(options->udpPort, error);
        if (!server) return fail(error);
        // Stands between the sockets and the monitor: the UDP server hands its datagrams to the
        // emulator, where the TCP server works on the session directly.
        LanEmulator emulator(board.session, options->udpFaults);
        printListening(server->port());
        std::fflush(stdout);
        if (!server->serve(emulator, shutdownSignal().fd(), error)) return fail(error);
        return 0;
    }
    case LinkKind::Usb: {
        UsbDevice device(board.session);
        return serveDevice(qel::transport::usb::kDeviceName, device);
    }
    case LinkKind::LptDriver: {
        // This device builds its own boards from the options, one for each emulator in the chain,
        // so the board above is not the one being served.
        LptDriverDevice device(*options, options->lptModes, options->chain);
        // The name is a temporary string, which lives until serveDevice returns, so its c_str()
        // stays valid while serving.
        return serveDevice(qel::transport::lpt::driverDeviceName(options->portBase).c_str(), device);
    }
    case LinkKind::LptPort: {
        LptPortDevice device(board.session, options->portBase, options->lptModes);
        return serveDevice(qel::device::portDeviceName(options->portBase).c_str(), device);
    }
    case LinkKind::Card: {
        // Both card links use the same device class; the last argument is true under the driver's
        // name and false under the port's.
        CardDevice device(board.session, options->portBase, true);
        return serveDevice(qel::transport::card::kDriverDevice, device);
    }
    case LinkKind::CardPort: {
        CardDevice device(board.session, options->portBase, false);
        return serveDevice(qel::device::portDeviceName(options->portBase).c_str(), device);
    }
    case LinkKind::Pty: {
        auto server = PtyLinkServer::open(error);
        if (!server) return fail(error);
        // The path stands alone on its line, so a program can read it and open it as it is.
        std::printf("%s\n", server->path().c_str());
        std::fflush(stdout);
        if (!server->serve(board.session, shutdownSignal().fd(), error)) return fail(error);
        return 0;
    }
    case LinkKind::SharedMemory: {
        auto server = SharedMemoryLinkServer::open(options->simulatorName, error);
        if (!server) return fail(error);
        std::printf("serving %s\n", options->simulatorName.c_str());
        std::fflush(stdout);
        if (!server->serve(board.session, shutdownSignal().fd(), error)) return fail(error);
        return 0;
    }
    }
    // Reached only with a link value that no case names, since each case returns.
    return 0;
}
