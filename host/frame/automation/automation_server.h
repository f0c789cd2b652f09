// The automation object's server: a Unix-domain socket that only our own
// user may use, polled from the thread that runs the object.
//
// No thread of its own: whoever runs the host calls poll() (the program's
// loop when watchDescriptor() wakes it, or a call that waits for the
// target), so every call runs on the one thread that owns the libraries, as
// calls into them must.
//
// Semantics of a connection:
//   - accepted only when the peer's user id is ours; others are closed at once;
//   - one call at a time: a call that waits (Wait_run, a box) lets other
//     clients' calls run, never a second call of its own client: while a
//     call runs, the server is part of the process's message pump, so every
//     wait that pumps serves it;
//   - a client that leaves during its own call ends that call as STOP would,
//     where the call said how;
//   - a client that ends its side of the connection (a half-close) has
//     every request it sent answered, and is closed once the replies are
//     written;
//   - clients are served in turns: a round gives every client with requests
//     waiting a turn of a few of them and writes its replies out before the
//     next client's turn, and the host comes back for the next round once
//     its window's events and timers have had theirs (requestsWait());
//   - a client's requests are read at most maxPendingBytes ahead of their
//     answers, and answered only while less than an eighth of that of its
//     replies waits to be written: a client that writes without reading
//     waits in its own write, and one that reads as it goes is never
//     dropped, however much it sends;
//   - events wait in a queue of at most maxQueuedEvents, where a run tick
//     still unread stands for the ticks after it; a client that lets the
//     queue overflow is dropped instead of holding the host up;
//   - a client that leaves gives its descriptor back at once, even while
//     other clients' calls wait; what is left of it goes once its own call
//     has returned;
//   - at most maxWaitingCalls calls wait one inside the other (each waiting
//     call serves the next from its own stack frame); a call beyond them
//     runs only if it does not wait, and one that would is refused with
//     "too many calls wait" before it waits;
//   - no call starts while work holds the target's turn (a command and its
//     reply, a load, a step or a return and its waits, a command line, and
//     a box any of them shows): the call would send its command into that
//     work, or run while the work owns the target. Requests are still read,
//     and wait until the work has returned. Only a Stop_exe (a STOP given
//     to that work) and Check_run (answered from the owner's state) come
//     through. What a poll serves is delivered below the work whose pump
//     polls it, so the core refuses whatever it would send into the work;
//   - a Stop_exe given to work that holds the target's turn is answered once
//     that work has returned: the work ends at the STOP, and a target it
//     left running is stopped as it returns, so the answer comes when the
//     target has stopped and any wait for it has ended. A stop that failed
//     then (the link's error, a target that does not answer), or the work's
//     own, leaves the target running: the answer is ret 0, S_FALSE. The
//     client's later requests wait behind that answer;
//   - a Stop_exe that has reached the server when another call is about to
//     start is answered first: it stops what ran when it came, never that
//     call;
//   - when the process has no descriptor left for a new connection, the
//     listener rests for a moment while the connected clients are served;
//   - a message announcing more than 1 MiB ends the connection.
#pragma once

#include "host/frame/automation/automation_object.h"
#include "host/frame/automation/frame_codec.h"
#include "host/frame/automation/json_codec.h"
#include "platform/portable_types.h"
#include "platform/system/unique_fd.h"
#include "platform/window/target_turn.h"

#include <poll.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel::host::automation {

// The request at the head of a client's input, parsed once its frame is
// whole: nullopt with `why` for a body that is no request, the id kept
// when one could be read.
struct HeadRequest {
    std::optional<Request> request;
    QJsonValue id;
    std::string why;
};

struct ServerLimits {
    std::size_t maxQueuedEvents = 1024;
    std::size_t maxPendingBytes = std::size_t(8) << 20;
    int maxWaitingCalls = 64;
};

class QEL_EXPORT AutomationServer {
public:
    using Limits = ServerLimits;

    // Listens at `socket` (its folders made and checked); null with `why`
    // when the folder is unsafe or another server already answers there.
    static std::unique_ptr<AutomationServer> listen(const std::filesystem::path& socket, AutomationObject& object,
                                                    std::string& why, Limits limits = {});
    ~AutomationServer();
    AutomationServer(const AutomationServer&) = delete;
    AutomationServer& operator=(const AutomationServer&) = delete;

    // One round of accepting, reading, answering and writing; waits at most
    // `wait` for something to happen.
    void poll(std::chrono::milliseconds wait);

    // True when a client or a new connection waits to be served now; asks
    // the sockets without waiting. What it found ready serves the next
    // poll() without a wait in place of asking the sockets again.
    bool waiting() const;
    // True when requests already read wait for a client's turn, or a client
    // that has sent all it will and has every answer waits for its close:
    // the next poll should come as soon as the host's own events allow.
    bool requestsWait() const;
    // Readable whenever poll() has something to do on the sockets: a new
    // connection, a request, room for replies, a client gone. The host
    // watches it instead of polling on a timer.
    int watchDescriptor() const { return watch_.get(); }
    // When the host must poll again although watchDescriptor() may not wake
    // it: at once for requests read that wait for a turn, a moment later for
    // requests that wait for target work to end, at the end of the
    // listener's rest; nothing when only the sockets can bring work.
    std::optional<std::chrono::milliseconds> pollAgainIn() const;

    std::size_t clientCount() const;
    // True once any client was accepted.
    bool hadClient() const { return nextId_ > 1; }
    const std::filesystem::path& path() const { return path_; }
    // Tests only: the user id a peer must have.
    void setOwnUid(uid_t uid) { ownUid_ = uid; }

private:
    struct Client {
        int fd = -1;                     // -1 once closed
        FrameReader reader;
        std::optional<HeadRequest> head;  // the reader's next request, once whole
        std::string output;               // reply and event bytes not yet written
        std::deque<std::string> events;  // notifications waiting for the output to drain
        bool busy = false;               // a call of this client is running
        bool closed = false;             // gone; removed once no call of it runs
        bool inputEnded = false;         // the client has sent all it will
        short watched = -1;              // the events watch_ waits for; -1: not watched
        std::function<void()> endCall;   // ends the running call when the client leaves
        std::string heldAnswer;          // a Stop_exe's answer, written once the work it stopped returned
        std::string heldFailure;         // what it answers instead when that work left the target running
    };
    class CallScope;
    class ServingPump;
    struct TooManyWaitingCalls {};

    AutomationServer(int listener, std::filesystem::path path, AutomationObject& object, Limits limits);
    void accept();
    void readFrom(AutomationObject::ConnectionId id);
    void dispatch(AutomationObject::ConnectionId id);
    // Parses the request at the head of the client's input once it is whole.
    void parseHead(Client& client);
    // The head request, taken off the input; the one behind it is parsed
    // if it is whole.
    HeadRequest takeHead(Client& client);
    // Serves the client's next request; false when none may be served now.
    bool serveNext(AutomationObject::ConnectionId id);
    // Reads what the other clients sent and serves each Stop_exe waiting at
    // the head of their requests, before `caller`'s call starts.
    void serveStopsFirst(AutomationObject::ConnectionId caller);
    void answer(AutomationObject::ConnectionId id, const QJsonValue& requestId, const std::string& body);
    // A Stop_exe bound to the work under way: answered as that work returns,
    // ret 0 when it left the target running.
    void holdStopAnswer(AutomationObject::ConnectionId id, const QJsonValue& requestId, const CallResult& result);
    // The answers held for work that has returned go out with the others.
    void releaseHeldAnswers();
    void writeTo(Client& client, AutomationObject::ConnectionId id);
    void deliverEvent(AutomationObject::ConnectionId id, const Notification& notification);
    void endCallsOfLeavers();
    void close(AutomationObject::ConnectionId id);
    void sweep();
    Client* find(AutomationObject::ConnectionId id);
    // The listener's place in a poll: left out while it rests.
    int listenerToPoll(std::chrono::steady_clock::time_point now) const;
    // Request bytes read ahead of their answers at most.
    std::size_t readLimit() const;
    // Reply bytes not yet written past which a client's requests wait.
    std::size_t replyBacklog() const;
    short eventsFor(const Client& client) const;
    // The client has a request, or a bad frame, that its turn would take.
    bool turnWaits(const Client& client) const;
    // The client's next request may run now: no call above the bound runs,
    // and no work holds the target's turn, or the request is a stop for that
    // work or asks the run state.
    bool nextMayRun(const Client& client) const;
    // The client sent all it will and has every answer: its turn is over.
    bool finished(const Client& client) const;
    // watch_ waits for what eventsFor() asks of each socket now.
    void syncWatches();
    void setWatch(int fd, short& watched, short events);
    // The sockets to ask, listener first, and the clients they belong to.
    struct Sockets {
        std::vector<pollfd> fds;
        std::vector<AutomationObject::ConnectionId> ids;
    };
    Sockets socketsToPoll(std::chrono::steady_clock::time_point now) const;

    int listener_ = -1;
    system::UniqueFd watch_;  // an epoll set of the listener and the clients
    short listenerWatched_ = -1;
    std::filesystem::path path_;
    AutomationObject& object_;
    Limits limits_;
    uid_t ownUid_;
    AutomationObject::ConnectionId nextId_ = 1;
    std::map<AutomationObject::ConnectionId, std::unique_ptr<Client>> clients_;
    int calls_ = 0;  // calls running, each inside the one before
    ServingPump* servingPump_ = nullptr;  // the one installed by the outermost call
    std::chrono::steady_clock::time_point listenerRestsUntil_{};
    // What waiting() last found ready, until a poll() takes it. Only this
    // server reads, accepts and writes on these sockets, so what was ready
    // stays ready until it serves it; what became ready since keeps the
    // level-triggered watch awake for the round after.
    mutable std::optional<Sockets> lastLook_;
    // Last: it goes first, before what its call reaches.
    std::unique_ptr<win::TurnFreedListener> turnFreed_;
};

}  // namespace qel::host::automation
