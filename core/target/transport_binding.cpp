/*
 * Connects the core to a transport module by filling a table of function pointers by name, and
 * tracks the link's time-out in two values: the one last asked for and the one the transport is
 * taken to hold. bind() comes first, as setTimeOut() fails while its entry point is null.
 */
#include "core/target/transport_binding.h"

#include "core/target/target_work_gate.h"
#include "platform/module/proc_binder.h"

namespace qel::core {

bool TransportBinding::bind(ModuleHandle transport) {
    module_ = transport;
    // Cleared first so that a rebind which stops midway keeps no pointers into an earlier module.
    entryPoints_ = {};
    auto& e = entryPoints_;
    try {
        module::bindEntryPoints(transport,
                                module::ProcBinding{e.open, "COM_Open"},
                                module::ProcBinding{e.close, "COM_Close"},
                                module::ProcBinding{e.setTimeOut, "COM_SetTimeOut"},
                                module::ProcBinding{e.sendBlock, "COM_SendBlock"},
                                module::ProcBinding{e.receiveBlock, "COM_ReceiveBlock"},
                                module::ProcBinding{e.receivePolling, "COM_ReceivePolling"},
                                module::ProcBinding{e.returnDataSize, "COM_Return_data_size"},
                                module::ProcBinding{e.getLastError, "COM_GetLastError"},
                                module::ProcBinding{e.isOpen, "COM_Is_Open"},
                                module::ProcBinding{e.lock, "COM_Lock"},
                                module::ProcBinding{e.unlock, "COM_UnLock"});
    } catch (const module::MissingEntryPoint&) {
        // The handle stays stored after a failure, so module() alone does not show that binding
        // succeeded.
        return false;
    }
    return true;
}

bool TransportBinding::setTimeOut(std::int32_t seconds) {
    // A handler below other work would change the time-out that work's
    // reply is waited for with.
    const WorkTurn turn;
    if (!turn) return false;
    // The request is remembered even if the transport then refuses it, while the held value
    // changes only after success. With 30 held, an accepted request for 2 makes timeOut() return 2
    // but leaves 30 held.
    timeOutSeconds_ = seconds;
    if (!entryPoints_.setTimeOut || entryPoints_.setTimeOut(seconds) == 0) return false;
    heldSeconds_ = heldAfterAsking(seconds);
    return true;
}

bool TransportBinding::complete() const {
    const auto& e = entryPoints_;
    return e.open && e.close && e.setTimeOut && e.sendBlock && e.receiveBlock &&
           e.receivePolling && e.returnDataSize && e.getLastError && e.isOpen && e.lock &&
           e.unlock;
}

}  // namespace qel::core
