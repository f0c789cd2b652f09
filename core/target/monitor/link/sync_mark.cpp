// The synchronisation mark of the binary channel: a bare "!" of ours that
// the monitor answers "!" once the replies it owed before it have gone. It
// is no frame and owes no reply; its answer puts the link in step.
#include "core/target/error_state.h"
#include "core/target/monitor/link/monitor_protocol.h"
#include "core/target/monitor/link/step_wire.h"

namespace qel::core::monitor {

bool MonitorProtocol::sendSync() {
    static constexpr char kSync[] = {'!'};
    const bool sent = sendRaw(kSync);
    // One whose send failed may have gone or not: its answer is taken if
    // it comes.
    step_.markSent(sent);
    return sent;
}

bool MonitorProtocol::awaitSyncAnswer() {
    if (refusedAsNested()) return false;
    StepWire wire(*this);
    return step_.awaitAnswer(wire);
}

}  // namespace qel::core::monitor
