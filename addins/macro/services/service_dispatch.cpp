/*
 * Routes the service instructions of a macro program to the functions that carry them out. An INT
 * number is looked up in the service table first, then offered to the window dispatcher if one is
 * set. Trace services are handed on whole, and the two command line services are picked by a
 * switch. A number that INT or SYSCOM does not know is reported, asks the program to stop and
 * still gives 1.
 */
#include "addins/macro/services/service_dispatch.h"

#include "addins/macro/services/service_table.h"
#include "addins/macro/services/system_services.h"
#include "addins/macro/services/trace_services.h"

namespace qel::macro {
namespace {

constexpr std::uint32_t kFirstWindowService = 200;

// The dispatcher is built on first use, so it can be set or asked for at any time, even while
// other statics are being initialised.
WindowServiceDispatcher& windowServices() {
    static WindowServiceDispatcher dispatcher;
    return dispatcher;
}

}  // namespace

void setWindowServiceDispatcher(WindowServiceDispatcher dispatcher) { windowServices() = std::move(dispatcher); }

std::uint32_t DispatchService(MacroMachine& machine, std::uint32_t n) {
    if (n < kServiceRows.size()) {
        const ServiceRow& row = kServiceRows[n];
        ServiceCall call(machine);
        // Services with this mark may use call.core(), which dereferences the pointer unchecked;
        // this test has to come before the call.
        if (row.needsCore && !machine.ports().core) return call.fail(kErrorUnexecutable);
        return row.run(call);
    }
    // The signed test keeps out numbers with the top bit set: 0xFFFFFFFF is -1 and is reported as
    // unknown, not sent to the window.
    const bool window = n >= kFirstWindowService && static_cast<std::int32_t>(n) >= 0;
    if (window && windowServices()) return windowServices()(machine, n);
    machine.ReportMessage("INT %d has not imprimented yet.\n", static_cast<std::int32_t>(n));
    machine.RequestStop();
    return 1;
}

std::uint32_t DispatchService2(MacroMachine& machine, std::uint32_t n) { return dispatchTraceService(machine, n); }

std::uint32_t DispatchSysCom(MacroMachine& machine, std::uint32_t n) {
    ServiceCall call(machine);
    switch (n) {
        case 0: return SysComCommandLine(call);
        case 1: return SysComSystem(call);
        default:
            machine.ReportMessage("SYSCOM %d has not imprimented yet.\n", static_cast<std::int32_t>(n));
            machine.RequestStop();
            return 1;
    }
}

}  // namespace qel::macro
