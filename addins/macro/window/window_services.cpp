/*
 * Routes a program's window service number to the function that carries it out. A table built at
 * compile time from the list in the header is indexed by the number less 200, and
 * installWindowServices hands windowService to the engine as its dispatcher. Each call wraps the
 * machine and its attached view in a WindowCall that lives only until the service returns.
 */
#include "addins/macro/window/window_services.h"

#include "addins/macro/services/service_dispatch.h"

#include <array>

namespace qel::macro::window {
namespace {

constexpr std::size_t kServiceCount = kLastWindowService - kFirstWindowService + 1;

constexpr std::array<WindowService, kServiceCount> makeTable() {
    std::array<WindowService, kServiceCount> table{};
// Row 200 fills entry 0 and row 316 entry 116. A row past the last entry would fail to compile,
// since the table is a constant expression.
#define QEL_WINDOW_ROW(n, name) table[n - kFirstWindowService] = &name;
    QEL_WINDOW_SERVICES(QEL_WINDOW_ROW)
#undef QEL_WINDOW_ROW
    return table;
}

constexpr auto kTable = makeTable();

}  // namespace

std::uint32_t windowService(MacroMachine& machine, std::uint32_t n) {
    // The cast is unchecked: AttachedView must be null or point to a CustomViewModel.
    auto* view = static_cast<CustomViewModel*>(machine.AttachedView);
    if (!view) return 1;
    // A number past the table is reported and stops the program, unlike a missing window, which
    // only answers 1.
    if (n > kLastWindowService) {
        machine.ReportMessage("INT %d has not imprimented yet.\n", static_cast<std::int32_t>(n));
        machine.RequestStop();
        return 1;
    }
    ServiceCall call(machine);
    WindowCall windowCall(call, *view);
    return kTable[n - kFirstWindowService](windowCall);
}

void installWindowServices() {
    static const bool installed = [] {
        setWindowServiceDispatcher(&windowService);
        return true;
    }();
    (void)installed;
}

}  // namespace qel::macro::window
