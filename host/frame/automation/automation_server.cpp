#include "host/frame/automation/automation_server.h"

#include "host/frame/app/held_close.h"
#include "host/frame/mainframe/brief_target_work.h"
#include "host/frame/automation/brief_methods.h"
#include "host/frame/automation/json_codec.h"
#include "host/frame/automation/local_socket.h"
#include "host/frame/automation/peer_credentials.h"
#include "host/frame/automation/socket_path.h"
#include "platform/window/message_pump.h"
#include "platform/window/target_turn.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

namespace qel::host::automation {
namespace {

constexpr std::chrono::milliseconds kNestedWait{1};
// Raised by the host every 10 ms while the target runs.
constexpr std::int32_t kRunTick = 1204;
// A client's turn: at most so many requests, and none begun once the turn
// has lasted so long. Short enough that a queue of thousands holds no other
// client up (a round serves every client a turn and writes the replies
// out), even when each request waits for a slow target; long enough that a
// turn costs more than the poll around it.
constexpr int kRequestsPerTurn = 32;
constexpr std::chrono::milliseconds kTurnTime{2};
// How soon requests held by target work are looked at again: the end of the
// work wakes no socket.
constexpr std::chrono::milliseconds kHeldRequestsAgain{1};

// True while target work holds the target's turn: a command and its reply,
// a load, an upload, a step or a return with its waits, a command line.
bool turnHeld() { return win::targetTurnHeld(); }

// The requests served while another's work holds the turn: a STOP, which
// the work under way takes as its own end, and the run state, which the
// core answers from what it knows without a command of its own.
bool servedDuringWork(const HeadRequest& head) {
    if (!head.request || !head.request->method) return false;
    const std::string_view name = head.request->method->name;
    return name == "Stop_exe" || name == "Check_run";
}

bool isStopRequest(const HeadRequest& head) {
    return head.request && head.request->method && std::string_view(head.request->method->name) == "Stop_exe";
}

std::uint32_t epollEvents(short events) {
    return ((events & POLLIN) ? EPOLLIN : 0u) | ((events & POLLOUT) ? EPOLLOUT : 0u);
}

// True when a server answers at the path now.
bool someoneListens(const std::filesystem::path& socket) { return static_cast<bool>(connectTo(socket)); }

}  // namespace

// While a call runs, every pass of the installed message pump serves the
// server too: the core's long operations pump between their monitor
// commands, and the event loop's timer that polls the server at other times
// does not fire again inside its own handler, so without this a step that
// never ends would hold every other client up, Stop_exe included.
//
// One is enough however deep calls nest: a pump per call, each around the
// one before, would poll the server once per call running at every pass.
class AutomationServer::ServingPump final : public win::MessagePump {
public:
    explicit ServingPump(AutomationServer& server)
        : server_(server), inner_(win::messagePump()), outer_(server.servingPump_) {
        win::setMessagePump(this);
        server_.servingPump_ = this;
    }
    // Calls nest strictly, so the pump found is the one to put back.
    ~ServingPump() override {
        win::setMessagePump(&inner_);
        server_.servingPump_ = outer_;
    }
    ServingPump(const ServingPump&) = delete;
    ServingPump& operator=(const ServingPump&) = delete;

    void pumpPending() override {
        inner_.pumpPending();
        // The calls served here are events this pump delivers: one delivery
        // deeper than the code that pumps, as the target's turn counts them.
        const win::EventDelivery delivery;
        server_.poll(std::chrono::milliseconds(0));
    }
    bool queueEmpty() const override { return inner_.queueEmpty() && !server_.waiting(); }

private:
    AutomationServer& server_;
    win::MessagePump& inner_;
    ServingPump* outer_;
};

// Marks a client busy for the time of its call, serves the other clients
// from the message pump meanwhile, and lets the call ask whether its client
// is still there.
//
// Every call that waits holds a few frames of the stack until the target
// stops, and serves the next call from above them. The call that comes
// when maxWaitingCalls already wait may run, but not wait: it is stopped
// the moment it would (a wait, or a run that needs a way to end it), before
// it has started anything, and nothing is served from above it.
class AutomationServer::CallScope final : public CallContext {
public:
    CallScope(AutomationServer& server, AutomationObject::ConnectionId id)
        : server_(server),
          id_(id),
          mayWait_(server.calls_ < server.limits_.maxWaitingCalls) {
        if (&win::messagePump() != server_.servingPump_) pump_.emplace(server_);
        ++server_.calls_;
        if (auto* client = server_.find(id_)) client->busy = true;
    }
    ~CallScope() override {
        --server_.calls_;
        if (auto* client = server_.find(id_)) {
            client->busy = false;
            client->endCall = nullptr;
        }
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

    void pump() override {
        if (!mayWait_) throw TooManyWaitingCalls{};
        win::messagePump().pumpPending();
        server_.poll(kNestedWait);
    }
    bool callerConnected() const override {
        const auto* client = server_.find(id_);
        return client && !client->closed;
    }
    void whenCallerLeaves(std::function<void()> end) override {
        if (!mayWait_) throw TooManyWaitingCalls{};
        if (auto* client = server_.find(id_)) client->endCall = std::move(end);
    }

private:
    AutomationServer& server_;
    AutomationObject::ConnectionId id_;
    bool mayWait_;
    std::optional<ServingPump> pump_;
};

std::unique_ptr<AutomationServer> AutomationServer::listen(const std::filesystem::path& socket,
                                                           AutomationObject& object, std::string& why, Limits limits) {
    if (!prepareSocketFolder(socket, why)) return nullptr;
    // Refused here, a path no address reaches is told as such rather than
    // as a bind that failed.
    if (!SocketAddress::of(socket, why)) return nullptr;
    if (someoneListens(socket)) {
        why = "an automation server already answers at " + socket.string();
        return nullptr;
    }
    // What is left there belongs to a server that ended without removing it.
    ::unlink(socket.c_str());
    auto listening = listenAt(socket, 16, why);
    if (!listening) return nullptr;
    const int listener = listening.release();
    return std::unique_ptr<AutomationServer>(new AutomationServer(listener, socket, object, limits));
}

AutomationServer::AutomationServer(int listener, std::filesystem::path path, AutomationObject& object, Limits limits)
    : listener_(listener),
      watch_(::epoll_create1(EPOLL_CLOEXEC)),
      path_(std::move(path)),
      object_(object),
      limits_(limits),
      ownUid_(::getuid()) {
    syncWatches();
    object_.setEventDelivery([this](AutomationObject::ConnectionId id, const Notification& notification) {
        deliverEvent(id, notification);
    });
    // A Stop_exe held for the work it stopped is answered the moment that
    // work's turn is over and the target stopped, whatever the loop does next.
    turnFreed_ = std::make_unique<win::TurnFreedListener>([this] { releaseHeldAnswers(); });
}

AutomationServer::~AutomationServer() {
    turnFreed_.reset();
    object_.setEventDelivery({});
    for (auto& [id, client] : clients_) {
        object_.dropConnection(id);
        if (client->fd >= 0) ::close(client->fd);
    }
    ::close(listener_);
    ::unlink(path_.c_str());
}

int AutomationServer::listenerToPoll(std::chrono::steady_clock::time_point now) const {
    return now < listenerRestsUntil_ ? -1 : listener_;
}

std::size_t AutomationServer::readLimit() const {
    // Never below one whole message, or the server would wait for the rest
    // of a request it does not read.
    return std::max(limits_.maxPendingBytes, kMaxMessage + 4);
}

std::size_t AutomationServer::replyBacklog() const { return limits_.maxPendingBytes / 8; }

short AutomationServer::eventsFor(const Client& client) const {
    const bool reading = !client.inputEnded && client.reader.buffered() < readLimit();
    const bool pending = !client.output.empty() || !client.events.empty();
    return short((reading ? POLLIN : 0) | (pending ? POLLOUT : 0));
}

bool AutomationServer::turnWaits(const Client& client) const {
    return !client.closed && !client.busy && client.heldAnswer.empty() && client.output.size() < replyBacklog() &&
           client.reader.peek() != FrameReader::Next::NeedMore;
}

// Work that holds the turn (a load, a command line, a step or a return and
// their waits, a box shown inside any of them) holds every call until it
// returns, to be answered then as if it had come after it: a call served
// inside it would send its command into the work, or run while the work
// owns the target. Only a STOP for that work and the run state come
// through; served below the work, they send nothing into it.
bool AutomationServer::nextMayRun(const Client& client) const {
    if (calls_ > limits_.maxWaitingCalls) return false;
    // A desktop whose close is asked or was confirmed begins no call: one
    // begun under the question would keep the close or the loop's end
    // waiting for as long as it runs. Its clients hear their connections end
    // with the desktop, or, when the person answers no, their calls begin.
    if (closeUnderWay()) return false;
    if (!turnHeld()) return true;
    return client.head && servedDuringWork(*client.head);
}

// Whether a request may come through work, or goes before another's call,
// is asked of it many times while it waits: it is parsed once, as its frame
// is whole, and served from that parse.
void AutomationServer::parseHead(Client& client) {
    if (client.head || client.reader.peek() != FrameReader::Next::Message) return;
    HeadRequest& head = client.head.emplace();
    head.request = parseRequest(std::string(client.reader.peekBody()), head.id, head.why);
}

HeadRequest AutomationServer::takeHead(Client& client) {
    parseHead(client);
    HeadRequest head = std::move(*client.head);
    client.head.reset();
    std::string body;
    client.reader.next(body);
    parseHead(client);
    return head;
}

bool AutomationServer::finished(const Client& client) const {
    return client.inputEnded && !client.closed && !client.busy && client.heldAnswer.empty() &&
           client.output.empty() && client.events.empty() &&
           client.reader.peek() != FrameReader::Next::Message;
}

bool AutomationServer::requestsWait() const {
    return std::any_of(clients_.begin(), clients_.end(), [this](const auto& entry) {
        // A client whose end was read where no turn follows (beside another
        // client's call) has nothing left to wake the watch: its close is
        // the next round's.
        return (turnWaits(*entry.second) && nextMayRun(*entry.second)) || finished(*entry.second);
    });
}

std::optional<std::chrono::milliseconds> AutomationServer::pollAgainIn() const {
    if (requestsWait()) return std::chrono::milliseconds(0);
    const bool held = std::any_of(clients_.begin(), clients_.end(), [this](const auto& entry) {
        return turnWaits(*entry.second) || !entry.second->heldAnswer.empty();
    });
    if (held) return kHeldRequestsAgain;
    const auto now = std::chrono::steady_clock::now();
    if (now < listenerRestsUntil_) return std::chrono::ceil<std::chrono::milliseconds>(listenerRestsUntil_ - now);
    return std::nullopt;
}

void AutomationServer::setWatch(int fd, short& watched, short events) {
    if (!watch_ || watched == events) return;
    epoll_event wanted{};
    wanted.events = epollEvents(events);
    wanted.data.fd = fd;
    if (events < 0) {
        ::epoll_ctl(watch_.get(), EPOLL_CTL_DEL, fd, nullptr);
    } else {
        ::epoll_ctl(watch_.get(), watched < 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &wanted);
    }
    watched = events;
}

// Level-triggered, and each socket watched only for what the server would
// do with it now: a client whose requests wait unread, or whose input has
// ended, would otherwise keep the descriptor readable and the loop awake.
// A closed peer is reported whatever is asked.
void AutomationServer::syncWatches() {
    const bool resting = std::chrono::steady_clock::now() < listenerRestsUntil_;
    setWatch(listener_, listenerWatched_, resting ? short(-1) : short(POLLIN));
    for (auto& [id, client] : clients_) {
        if (!client->closed) setWatch(client->fd, client->watched, eventsFor(*client));
    }
}

AutomationServer::Sockets AutomationServer::socketsToPoll(std::chrono::steady_clock::time_point now) const {
    Sockets sockets;
    sockets.fds.push_back({listenerToPoll(now), POLLIN, 0});
    for (const auto& [id, client] : clients_) {
        if (client->closed) continue;
        sockets.fds.push_back({client->fd, eventsFor(*client), 0});
        sockets.ids.push_back(id);
    }
    return sockets;
}

bool AutomationServer::waiting() const {
    lastLook_.reset();
    if (requestsWait()) return true;
    Sockets look = socketsToPoll(std::chrono::steady_clock::now());
    if (::poll(look.fds.data(), nfds_t(look.fds.size()), 0) <= 0) return false;
    lastLook_ = std::move(look);
    return true;
}

std::size_t AutomationServer::clientCount() const {
    std::size_t count = 0;
    for (const auto& [id, client] : clients_) count += client->closed ? 0 : 1;
    return count;
}

AutomationServer::Client* AutomationServer::find(AutomationObject::ConnectionId id) {
    const auto it = clients_.find(id);
    return it == clients_.end() ? nullptr : it->second.get();
}

void AutomationServer::poll(std::chrono::milliseconds wait) {
    // What a poll serves is delivered as an event is: polled from the pump
    // of work under way (its own, or a handler's that the work tells of an
    // event), it runs below that work, where the turn is held, and the core
    // refuses what it would send into the work.
    const win::EventDelivery delivery;
    releaseHeldAnswers();
    const auto now = std::chrono::steady_clock::now();
    const std::optional<Sockets> look = std::exchange(lastLook_, std::nullopt);
    Sockets sockets = socketsToPoll(now);
    std::vector<pollfd>& fds = sockets.fds;
    const std::vector<AutomationObject::ConnectionId>& ids = sockets.ids;
    // A rest that ends during the wait ends it: the listener is asked again.
    if (fds[0].fd < 0) {
        const auto rest = std::chrono::ceil<std::chrono::milliseconds>(listenerRestsUntil_ - now);
        wait = std::clamp(rest, std::chrono::milliseconds(0), wait);
    }
    // Requests left from the last round are served now.
    if (requestsWait()) wait = std::chrono::milliseconds(0);
    const auto sameSockets = [&] {
        return look->ids == ids && std::equal(fds.begin(), fds.end(), look->fds.begin(), look->fds.end(),
                                              [](const pollfd& a, const pollfd& b) {
                                                  return a.fd == b.fd && a.events == b.events;
                                              });
    };
    int ready = 0;
    if (wait.count() == 0 && look && sameSockets()) {
        fds = look->fds;
        ready = int(std::count_if(fds.begin(), fds.end(), [](const pollfd& fd) { return fd.revents != 0; }));
    } else {
        ready = ::poll(fds.data(), nfds_t(fds.size()), int(wait.count()));
    }
    if (ready > 0) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const short revents = fds[i + 1].revents;
            Client* client = find(ids[i]);
            if (!client || client->closed) continue;
            // Gone for good: nothing it sent can be answered any more.
            if (revents & (POLLHUP | POLLERR)) {
                close(ids[i]);
                continue;
            }
            if (revents & POLLOUT) writeTo(*client, ids[i]);
            // A write that failed has closed it.
            if ((revents & POLLIN) && !client->closed) readFrom(ids[i]);
        }
        if (fds[0].revents & POLLIN) accept();
    }
    // Each client a turn, its replies on their way before the next one's.
    // A client whose call waits further up the stack gets no second call
    // until that one has answered: replies keep the order of the requests.
    // Above a call that may not wait, or while target work is under way,
    // requests stay read until it returns.
    for (const auto id : ids) {
        if (Client* client = find(id); client && turnWaits(*client) && nextMayRun(*client)) {
            dispatch(id);
        }
        if (Client* client = find(id); client && !client->closed) writeTo(*client, id);
        if (Client* client = find(id); client && finished(*client)) close(id);
    }
    endCallsOfLeavers();
    sweep();
    syncWatches();
}

void AutomationServer::endCallsOfLeavers() {
    // What ends a call stops the target as STOP does: a request bound to
    // the work under way (the leaver's own run), which takes it.
    // Ending a call may pump and come back here, adding and removing clients
    // under a loop over the map: the ids are taken first.
    std::vector<AutomationObject::ConnectionId> leavers;
    for (const auto& [id, client] : clients_) {
        if (client->closed && client->busy && client->endCall) leavers.push_back(id);
    }
    for (const auto id : leavers) {
        Client* client = find(id);
        if (!client || !client->endCall) continue;
        // Taken first, so that it runs once.
        const auto end = std::move(client->endCall);
        client->endCall = nullptr;
        end();
    }
}

void AutomationServer::accept() {
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (const auto rest = listenerRestAfter(errno, std::chrono::steady_clock::now())) {
                listenerRestsUntil_ = *rest;
            }
            return;
        }
        if (!peerAllowed(fd, ownUid_)) {
            ::close(fd);
            continue;
        }
        auto client = std::make_unique<Client>();
        client->fd = fd;
        clients_.emplace(nextId_++, std::move(client));
    }
}

// Requests are read only so far ahead of their answers: what a client
// writes beyond that waits in its socket, and its write waits for the
// server instead of the server dropping it.
void AutomationServer::readFrom(AutomationObject::ConnectionId id) {
    Client* client = find(id);
    char buffer[65536];
    for (;;) {
        const std::size_t room = readLimit() - std::min(readLimit(), client->reader.buffered());
        if (room == 0) return;
        const std::size_t asked = std::min(room, sizeof buffer);
        const ssize_t got = ::recv(client->fd, buffer, asked, 0);
        if (got > 0) {
            client->reader.append(std::string_view(buffer, std::size_t(got)));
            parseHead(*client);
            // Less than asked: the socket held no more. What comes next, or
            // the end of the client's input, wakes the level-triggered watch
            // again; asking now would cost every call a receive that fails.
            if (std::size_t(got) < asked) return;
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (got < 0 && errno == EINTR) continue;
        // The client has sent all it will (a half-close, or a close whose
        // hang-up the poll has not seen yet): what it sent is answered first.
        if (got == 0) {
            client->inputEnded = true;
            return;
        }
        close(id);
        return;
    }
}

void AutomationServer::dispatch(AutomationObject::ConnectionId id) {
    const auto turnEnds = std::chrono::steady_clock::now() + kTurnTime;
    for (int taken = 0; taken < kRequestsPerTurn && (taken == 0 || std::chrono::steady_clock::now() < turnEnds);
         ++taken) {
        if (!serveNext(id)) return;
    }
}

// Each STOP that has reached the server is answered before a call starts:
// it was given to the work under way when it came (or to none), never to
// the call that starts after it. Without this a STOP that came during the
// last moments of one client's write would be served by the next round
// inside the call another client had queued behind that write, and end it.
void AutomationServer::serveStopsFirst(AutomationObject::ConnectionId caller) {
    std::vector<pollfd> fds;
    std::vector<AutomationObject::ConnectionId> ids;
    for (const auto& [id, client] : clients_) {
        if (id == caller || client->closed) continue;
        if (const short events = short(eventsFor(*client) & POLLIN)) {
            fds.push_back({client->fd, events, 0});
            ids.push_back(id);
        }
    }
    if (!fds.empty() && ::poll(fds.data(), nfds_t(fds.size()), 0) > 0) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            Client* client = find(ids[i]);
            if ((fds[i].revents & POLLIN) && client && !client->closed) readFrom(ids[i]);
        }
    }
    std::vector<AutomationObject::ConnectionId> stoppers;
    for (const auto& [id, client] : clients_) {
        if (id != caller && turnWaits(*client) && client->head && isStopRequest(*client->head)) {
            stoppers.push_back(id);
        }
    }
    for (const auto id : stoppers) {
        if (Client* client = find(id); client && turnWaits(*client) && nextMayRun(*client)) serveNext(id);
    }
}

bool AutomationServer::serveNext(AutomationObject::ConnectionId id) {
    // A call may have pumped, and this client left or replies piled up
    // meanwhile.
    Client* client = find(id);
    if (!client || !turnWaits(*client) || !nextMayRun(*client)) return false;
    const auto next = client->reader.peek();
    if (next == FrameReader::Next::NeedMore) return false;
    if (next == FrameReader::Next::TooLong) {
        close(id);
        return false;
    }
    HeadRequest head = takeHead(*client);
    std::string& why = head.why;
    const auto& request = head.request;
    if (!request) {
        answer(id, head.id, failureBody(head.id, why));
        return true;
    }
    if (request->name == "describe") {
        answer(id, request->id, describeBody(request->id));
        return true;
    }
    if (request->name == "advise") {
        CallResult result;
        result.out.emplace_back("cookie", object_.advise(id));
        answer(id, request->id, replyBody(request->id, result));
        return true;
    }
    if (request->name == "unadvise") {
        const auto cookie = integerParam(request->params, 0);
        CallResult result;
        result.hr = cookie && object_.unadvise(*cookie, id) ? kSOk : kSFalse;
        answer(id, request->id, replyBody(request->id, result));
        return true;
    }
    auto inputs = methodInputs(*request->method, request->params, why);
    if (!inputs) {
        answer(id, request->id, failureBody(request->id, why));
        return true;
    }
    const bool stop = std::string_view(request->method->name) == "Stop_exe";
    if (!stop) serveStopsFirst(id);
    std::optional<CallResult> result;
    try {
        CallScope scope(*this, id);
        std::optional<BriefTargetWork> brief;
        if (isBriefMethod(request->method->name)) brief.emplace();
        result = object_.invoke(request->method->slot, std::move(*inputs), scope, why);
    } catch (const TooManyWaitingCalls&) {
        why = "too many calls wait: " + std::to_string(limits_.maxWaitingCalls) +
              " calls wait one inside the other already, and this one would wait too; it was refused "
              "before it waited";
    }
    // A STOP bound to the work under way has stopped nothing yet: it is
    // answered once that work has returned.
    if (stop && result && turnHeld()) {
        holdStopAnswer(id, request->id, *result);
        return true;
    }
    answer(id, request->id, result ? replyBody(request->id, *result) : failureBody(request->id, why));
    return true;
}

void AutomationServer::releaseHeldAnswers() {
    if (turnHeld()) return;
    // A stop that failed as the work returned, or the work's own, left the
    // target running: success would say it stopped.
    const bool failed = win::lastTurnsStopFailed();
    bool released = false;
    for (auto& [id, client] : clients_) {
        if (client->heldAnswer.empty() || client->closed) continue;
        std::string failure = std::exchange(client->heldFailure, {});
        std::string success = std::exchange(client->heldAnswer, {});
        client->output += failed ? failure : success;
        writeTo(*client, id);
        released = true;
    }
    // What is left to write is watched for from here.
    if (released) syncWatches();
}

void AutomationServer::holdStopAnswer(AutomationObject::ConnectionId id, const QJsonValue& requestId,
                                      const CallResult& result) {
    Client* client = find(id);
    if (!client || client->closed) return;
    CallResult failed = result;
    failed.hr = kSFalse;
    for (auto& [name, value] : failed.out) {
        if (name == "ret") value = std::int32_t(0);
    }
    client->heldAnswer = encodeFrame(replyBody(requestId, result));
    client->heldFailure = encodeFrame(replyBody(requestId, failed));
}

void AutomationServer::answer(AutomationObject::ConnectionId id, const QJsonValue& requestId,
                              const std::string& body) {
    Client* client = find(id);
    if (!client || client->closed) return;
    if (body.size() > kMaxMessage) {
        const std::string why = "the reply would exceed 1 MiB and is not sent; the call ran";
        std::string failure = failureBody(requestId, why);
        // An id that takes nearly the whole request leaves no room for the
        // failure around it.
        if (failure.size() > kMaxMessage) failure = failureBody(QJsonValue(), why);
        client->output += encodeFrame(failure);
    } else {
        client->output += encodeFrame(body);
    }
    if (client->output.size() > limits_.maxPendingBytes) close(id);
}

void AutomationServer::writeTo(Client& client, AutomationObject::ConnectionId id) {
    for (;;) {
        if (client.output.empty()) {
            if (client.events.empty()) return;
            for (const std::string& body : client.events) client.output += encodeFrame(body);
            client.events.clear();
        }
        const ssize_t sent = ::send(client.fd, client.output.data(), client.output.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            client.output.erase(0, std::size_t(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        close(id);
        return;
    }
}

void AutomationServer::deliverEvent(AutomationObject::ConnectionId id, const Notification& notification) {
    Client* client = find(id);
    if (!client || client->closed) return;
    std::string body = notificationBody(notification);
    // A tick says no more than "still running": one the client has not read
    // yet stands for those after it, so a client that reads slowly during a
    // long run is not dropped for ticks.
    const auto* code = std::get_if<std::int32_t>(&notification);
    if (code && *code == kRunTick && !client->events.empty() && client->events.back() == body) return;
    if (client->events.size() >= limits_.maxQueuedEvents) {
        close(id);
        return;
    }
    client->events.push_back(std::move(body));
    writeTo(*client, id);
    // Outside a poll: what is left to write is watched for from here.
    syncWatches();
}

// The descriptor goes at once, whatever waits on the stack: clients that
// come and go during one long call must not use up the process's table.
// Every frame below finds its client again by id after a nested poll, so
// only a client whose own call still runs is kept, closed, until it returns.
void AutomationServer::close(AutomationObject::ConnectionId id) {
    Client* client = find(id);
    if (!client || client->closed) return;
    client->closed = true;
    object_.dropConnection(id);
    setWatch(client->fd, client->watched, -1);
    ::close(client->fd);
    client->fd = -1;
    client->output.clear();
    client->heldAnswer.clear();
    client->heldFailure.clear();
    client->events.clear();
}

void AutomationServer::sweep() {
    for (auto it = clients_.begin(); it != clients_.end();) {
        if (it->second->closed && !it->second->busy) {
            it = clients_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace qel::host::automation
