/*
 * Plays the simulator in a single loop: it takes a block from the client's mailbox, adds the
 * answer to an outbox, and moves the outbox into the other mailbox whenever that is empty. A
 * length of 0 marks a mailbox as free, and an event follows each change.
 */
#include "sim_peer.h"

#include "platform/ipc/named_event.h"
#include "transport/deadline.h"
#include "transport/sim/mailbox.h"
#include "transport/sim_mailbox_layout.h"

#include <algorithm>
#include <cstring>

namespace qel::testing {

using namespace std::chrono_literals;
using qel::ipc::NamedEvent;
using qel::transport::Deadline;
using qel::transport::Mailbox;

int runSimPeer(std::string_view simulatorName, const PeerOptions& options) {
    const auto* names = qel::simlink::findSimulator(simulatorName);
    // An unknown name gives 3 and a mailbox or event that cannot be opened gives 4, both before
    // any server state is set.
    if (!names) return 3;
    auto fromServer = Mailbox::open(names->serverToClient);
    auto toServer = Mailbox::open(names->clientToServer);
    auto send = NamedEvent::createOrOpen(names->sendEvent);
    auto receive = NamedEvent::createOrOpen(names->receiveEvent);
    auto send1 = NamedEvent::createOrOpen(names->send1Event);
    auto receive1 = NamedEvent::createOrOpen(names->receive1Event);
    if (!fromServer || !toServer || !send || !receive || !send1 || !receive1) return 4;

    fromServer->setServerState(qel::simlink::kServerStarting);
    fromServer->setServerState(qel::simlink::kServerReady);
    if (options.ready) options.ready();

    std::string outbox = options.flood;
    const Deadline lifetime{options.lifetime};
    bool clientSeen = false;
    while (!lifetime.passed()) {
        if (toServer->attachCount() > 0) {
            // Remembered because a count of 0 means departure only after a client has attached;
            // before that the loop keeps waiting.
            clientSeen = true;
        } else if (clientSeen) {
            break;
        }
        if (options.mode != PeerMode::Stall && toServer->length() != 0) {
            if (!toServer->lock(lifetime)) break;
            // Read under the lock and capped, so the copy stays inside the data area whatever
            // length was stored.
            const auto length = std::min<std::size_t>(toServer->length(), qel::simlink::kDataCapacity);
            std::string block(reinterpret_cast<const char*>(toServer->data().data()), length);
            toServer->setLength(0);
            toServer->unlock();
            send->set();
            if (options.mode == PeerMode::TakeOneThenExit) break;
            outbox += options.mode == PeerMode::Echo ? block : std::to_string(length) + ";";
        }
        // This part ignores the mode, so even a stalling peer delivers its flood. What exceeds the
        // capacity stays in the outbox until the client has emptied the mailbox.
        if (!outbox.empty() && fromServer->length() == 0) {
            if (!fromServer->lock(lifetime)) break;
            const auto length = std::min(outbox.size(), qel::simlink::kDataCapacity);
            std::memcpy(fromServer->data().data(), outbox.data(), length);
            fromServer->setLength(static_cast<std::uint32_t>(length));
            fromServer->unlock();
            outbox.erase(0, length);
            receive->set();
        }
        // The short limit also lets the loop notice new blocks, detaching and the end of its
        // lifetime without an event.
        receive1->wait(2ms);
    }
    fromServer->setServerState(qel::simlink::kServerAbsent);
    return 0;
}

}  // namespace qel::testing
