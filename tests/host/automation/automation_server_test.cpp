/*
 * Runs the automation server inside the test process, over real sockets, and checks the frame
 * codec and the peer check on their own as well. Most server tests follow one path: a client from
 * the fixture sends a request, the server hands it to the automation object, and the reply comes
 * back with hr and out. Others go past the client, firing events or shutting the gate on the
 * automation object, or writing bytes straight to a socket and turning the server with poll().
 * Clients of one test share the gate and the list of sinks, so the order of calls within a test
 * matters.
 */
#include "host/frame/automation/local_socket.h"
#include "tests/host/automation/automation_fixture.h"

#include "host/frame/automation/automation_method_table.h"
#include "host/frame/automation/frame_codec.h"
#include "host/frame/automation/peer_credentials.h"
#include "host/frame/app/vqb_core_app.h"

#include <QJsonDocument>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>

namespace qel::host::automation::test {
namespace {

// Slots run from 7 to 91 without a gap, so a method's place in the array is its slot less 7. A
// client may count on these numbers, because a call can name a slot instead of a method.
TEST_F(AutomationServerTest, DescribeListsEverySlotInOrderWithItsParameters) {
    auto c = client();
    const QJsonObject reply = c->call("describe");
    // The default of -1 makes a reply without hr fail here; plain toInt() would give 0 for a
    // missing value and pass as success.
    ASSERT_EQ(reply.value("hr").toInt(-1), 0);
    const QJsonArray methods = reply.value("out").toObject().value("methods").toArray();
    ASSERT_EQ(methods.size(), 85);
    for (int i = 0; i < methods.size(); ++i) {
        EXPECT_EQ(methods[i].toObject().value("slot").toInt(), 7 + i);
    }
    // Slot 25 stands at index 18.
    const QJsonObject putArray = methods[25 - 7].toObject();
    EXPECT_EQ(putArray.value("name").toString(), "Put_Mem_Array");
    EXPECT_TRUE(putArray.value("gated").toBool());
    const QJsonArray params = putArray.value("params").toArray();
    // The returned value counts as a parameter in the description: it is the fifth entry, of kind
    // "ret".
    ASSERT_EQ(params.size(), 5);
    EXPECT_EQ(params[3].toObject().value("kind").toString(), "ints");
    EXPECT_EQ(params[4].toObject().value("kind").toString(), "ret");
    EXPECT_FALSE(methods[73 - 7].toObject().value("gated").toBool());  // FireEvent
}

TEST_F(AutomationServerTest, SocketFolderIsPrivateAndTheSocketOursOnly) {
    struct stat status {};
    ASSERT_EQ(::stat(socket_.parent_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(socket_.parent_path().parent_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // A second server at the same place is refused while the first answers.
    std::string why;
    // The fixture's server still holds this path, so the second listen() must return null and give
    // its reason in `why`.
    EXPECT_EQ(AutomationServer::listen(socket_, automationObject(), why), nullptr);
    EXPECT_NE(why.find("already"), std::string::npos) << why;
}

TEST_F(AutomationServerTest, AnOpenFolderIsRefused) {
    const auto open = folder_.path() / "open";
    ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
    // This inner folder is private, so the refusal must come from the folder above it, which
    // others may enter.
    ASSERT_EQ(::mkdir((open / "vq_dove").c_str(), 0700), 0);
    std::string why;
    EXPECT_EQ(AutomationServer::listen(open / "vq_dove" / "automation", automationObject(), why), nullptr);
    EXPECT_NE(why.find("0700"), std::string::npos) << why;
}

// Each body goes out in a well-formed frame, so what is refused is the content and not the
// framing. The cases share one connection, and the UnLock at the end shows that twelve errors in a
// row have not cost the client its place.
TEST_F(AutomationServerTest, RequestsThatAreNotCallsGetAnErrorAndTheConnectionStays) {
    auto c = client();
    struct Case {
        const char* body;
        const char* error;
    };
    const Case cases[] = {
        {"not json", "not a JSON object"},
        {R"({"id":1})", "names a \"method\""},
        {R"({"id":2,"method":"NoSuchThing"})", "no method named"},
        {R"({"id":3,"slot":6})", "no method in that slot"},
        {R"({"id":4,"method":"Get_Mem","params":[1]})", "parameter 2"},
        {R"({"id":5,"method":"Get_Mem","params":[1,2,3]})", "takes 2"},
        {R"({"id":6,"method":"Get_Mem","params":["1",2]})", "must be int"},
        {R"({"id":7,"method":"Get_Mem","params":[4294967296,1]})", "must be int"},
        {R"({"id":8,"method":"SendBlock","params":["*not base64*",1]})", "must be bytes"},
        {R"({"id":9,"method":"Put_reg","params":{"register":1}})", "must be an array"},
        {R"({"id":10,"slot":20,"method":"Stop_exe"})", "either"},
        {R"({"id":11,"method":"StorSym","params":["main\u0000junk",1]})", "NUL"},
    };
    for (const auto& test : cases) {
        c->sendRaw(encodeFrame(test.body));
        const QJsonObject reply = c->next();
        EXPECT_NE(reply.value("error").toString().toStdString().find(test.error), std::string::npos)
            << test.body << " -> " << QJsonDocument(reply).toJson().toStdString();
    }
    EXPECT_EQ(c->call("UnLock").value("hr").toInt(-1), 0);
}

TEST_F(AutomationServerTest, AMessageAnnouncingMoreThanOneMebibyteEndsTheConnection) {
    auto c = client();
    const std::uint32_t size = std::uint32_t(kMaxMessage) + 1;
    const std::string header{char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
    // The four length bytes go alone, highest byte first, with no body after them: the server has
    // to give up on the announced size, without waiting for the bytes.
    c->sendRaw(header);
    EXPECT_TRUE(c->closedByServer());
    // A second client shows that the oversized message ended one connection and not the server.
    auto other = client();
    EXPECT_EQ(other->call("UnLock").value("hr").toInt(-1), 0);
}

// A shut gate is not an error: a gated method answers hr 1 with an empty out, while the methods
// outside the gate go on giving hr 0. The gate belongs to the automation object and not to a
// connection, so a Lock by one client also stops the others.
TEST_F(AutomationServerTest, GateShutsGatedMethodsAndLeavesTheRestWorking) {
    auto c = client();
    EXPECT_EQ(c->call("Lock").value("out").toObject().value("ret").toInt(), 1);
    EXPECT_EQ(c->call("Lock").value("hr").toInt(-1), 0);
    for (const char* gated : {"Go_exe", "Stop_exe", "Clear_rram", "Get_cv_base_cnt"}) {
        const QJsonObject reply = c->call(gated);
        EXPECT_EQ(reply.value("hr").toInt(), 1) << gated;
        // ret keeps whatever the caller had: nothing is handed back.
        EXPECT_TRUE(reply.value("out").toObject().isEmpty()) << gated;
    }
    // Another client finds the gate shut too.
    auto other = client();
    EXPECT_EQ(other->call("Get_PC").value("hr").toInt(), 1);
    EXPECT_EQ(c->call("Puts", {"gate is shut"}).value("hr").toInt(-1), 0);
    EXPECT_EQ(c->call("FireEvent", {7}).value("hr").toInt(-1), 0);
    EXPECT_EQ(c->call("Get_rtt_data", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}).value("hr").toInt(-1), 0);
    // Cmd_parse is tried only when the fixture has its commands ready.
    if (commandsReady_) {
        EXPECT_EQ(c->call("Cmd_parse", {""}).value("out").toObject().value("ret").toInt(), 1);
    }
    // Two Locks, one UnLock: open again; UnLock on an open gate says 1 too.
    EXPECT_EQ(c->call("UnLock").value("out").toObject().value("ret").toInt(), 1);
    EXPECT_FALSE(automationObject().gateClosed());
    EXPECT_EQ(c->call("UnLock").value("out").toObject().value("ret").toInt(), 1);
}

// The gate is shut by either of two separate causes, the download or a client's Lock. Ending a
// download clears its own cause alone: in the second half the Lock came first, so the gate stays
// shut after setDownloading(false).
TEST_F(AutomationServerTest, FirmwareDownloadShutsTheGateWithoutTouchingTheClientsLock) {
    auto c = client();
    automationObject().setDownloading(true);
    EXPECT_EQ(c->call("Get_PC").value("hr").toInt(), 1);
    automationObject().setDownloading(false);
    EXPECT_FALSE(automationObject().gateClosed());
    c->call("Lock");
    automationObject().setDownloading(true);
    automationObject().setDownloading(false);
    EXPECT_TRUE(automationObject().gateClosed());
}

TEST_F(AutomationServerTest, CallsBeforeTheLibrariesAreBoundAnswerSFalseWithoutOutputs) {
    auto c = client();
    vqbApp().SetModules(nullptr, nullptr, nullptr, nullptr);
    for (const char* method : {"Get_PC", "Cmd_parse", "SendBlock"}) {
        // The parameters must be well formed, or the call would be turned down for them and the
        // missing libraries would not be what is tested. "AA==" is one byte in base64, which
        // agrees with the length 1.
        QJsonArray params;
        if (std::string(method) == "Cmd_parse") params = {"go"};
        if (std::string(method) == "SendBlock") params = {"AA==", 1};
        const QJsonObject reply = c->call(method, params);
        EXPECT_EQ(reply.value("hr").toInt(), 1) << method;
        EXPECT_TRUE(reply.value("out").toObject().isEmpty()) << method;
    }
    // Lock works without the libraries, so it still answers 0.
    EXPECT_EQ(c->call("Lock").value("hr").toInt(-1), 0);
}

TEST_F(AutomationServerTest, EventsReachTheRemainingSinksInListOrder) {
    auto first = client();
    auto second = client();
    auto third = client();
    // Cookies are numbered across connections, not within each one: three clients that advise in
    // turn get 1, 2 and 3.
    const int a = first->call("advise").value("out").toObject().value("cookie").toInt();
    const int b = second->call("advise").value("out").toObject().value("cookie").toInt();
    const int cookie = third->call("advise").value("out").toObject().value("cookie").toInt();
    EXPECT_EQ(std::vector<int>({a, b, cookie}), std::vector<int>({1, 2, 3}));
    // Only its owner can take a sink back.
    EXPECT_EQ(first->call("unadvise", {b}).value("hr").toInt(), 1);
    EXPECT_EQ(second->call("unadvise", {b}).value("hr").toInt(), 0);

    // One event is fired from the host's side and one by a client's call. Both reach the same
    // sinks, the calling client's own included, and the place that the second client gave up is
    // passed over.
    automationObject().fireEvent(1002);
    first->call("FireEvent", {1003});
    EXPECT_EQ(first->takeEvents(), std::vector<std::int32_t>({1002, 1003}));
    EXPECT_TRUE(second->takeEvents().empty());
    EXPECT_EQ(third->takeEvents(), std::vector<std::int32_t>({1002, 1003}));

    // The empty place is taken by the next sink.
    EXPECT_EQ(second->call("advise").value("out").toObject().value("cookie").toInt(), 2);
    // A client that leaves takes its sinks with it.
    third.reset();
    // The third client's sink went with its connection, and the second client is back in place 2,
    // so these two are the ones left to hear 1004.
    automationObject().fireEvent(1004);
    EXPECT_EQ(first->takeEvents(), std::vector<std::int32_t>({1004}));
    EXPECT_EQ(second->takeEvents(), std::vector<std::int32_t>({1004}));
}

TEST_F(AutomationServerTest, EventsWithoutSinksGoNowhere) {
    auto c = client();
    EXPECT_EQ(c->call("FireEvent", {1002}).value("hr").toInt(-1), 0);
    EXPECT_TRUE(c->takeEvents().empty());
}

// The two clients differ in one thing: the reader is emptied as the events go out and the stalled
// one is not. The server must drop the stalled client instead of queueing for it without end, and
// must do so without harm to the reader.
TEST_F(AutomationServerTest, AClientThatNeverReadsIsDroppedAndTheOthersGoOn) {
    auto stalled = client();
    auto reader = client();
    stalled->call("advise");
    reader->call("advise");
    // Far more than a socket buffer holds and the queue takes.
    for (int i = 0; i < 100000; ++i) {
        // This event is repeated but may not be folded together, unlike the tick 1204 of the next
        // test, so the queue of a client that does not read really grows.
        automationObject().fireEvent(1002);
        if (i % 64 == 0) {
            // Polling every 64 events lets the server write out what is queued; without it and the
            // read that follows, the reader would fall behind as well.
            server_->poll(std::chrono::milliseconds(0));
            reader->takeEvents(std::chrono::milliseconds(0));
        }
    }
    EXPECT_EQ(server_->clientCount(), 1u);
    EXPECT_TRUE(stalled->closedByServer());
    // Takes what is still on its way, so that 1005 stands alone in the next read.
    reader->takeEvents();
    automationObject().fireEvent(1005);
    EXPECT_EQ(reader->takeEvents(), std::vector<std::int32_t>({1005}));
}

// "advise; Go_exe; wait; Stop_exe": while the target runs the host ticks
// every 10 ms, and a client that reads only after the stop keeps its
// connection and misses nothing but repeated ticks.
TEST_F(AutomationServerTest, AClientThatReadsAfterALongRunKeepsItsConnection) {
    auto slow = client();
    slow->call("advise");
    automationObject().fireEvent(1001);
    // As many events as in the test above, where the client that did not read was dropped. Here
    // they are ticks, which the server may thin out, so the connection has to survive.
    for (int i = 0; i < 100000; ++i) {
        automationObject().fireEvent(1204);
        if (i % 64 == 0) server_->poll(std::chrono::milliseconds(0));
    }
    automationObject().fireEvent(1002);
    EXPECT_EQ(server_->clientCount(), 1u);
    const std::vector<std::int32_t> events = slow->takeEvents();
    // At least three events are needed: the first, one tick and the last. It also keeps front()
    // and back() from being used on an empty list.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), 1001);
    EXPECT_EQ(events.back(), 1002);
    // All but the first and the last must be ticks. How many got through is left open.
    EXPECT_EQ(std::count(events.begin(), events.end(), 1204), std::ptrdiff_t(events.size() - 2));
}

// A client that writes and never reads is not dropped: once the server has
// read as far ahead of its answers as it goes, and answered as far ahead of
// the client's reading, the client's write waits, while the others are
// served. Once it reads, every request is answered, in order.
TEST_F(AutomationServerTest, AClientThatWritesWithoutReadingWaitsAndIsServedOnceItReads) {
    // The old server has to go first: listen() runs before its result is assigned, and it would be
    // refused while the fixture's server still answers at this path.
    server_.reset();
    std::string why;
    server_ = AutomationServer::listen(socket_, automationObject(), why, ServerLimits{16, 64 << 10});
    ASSERT_TRUE(server_) << why;
    auto writer = client();
    auto other = client();
    // Several times what the socket and the server take in.
    constexpr int kRequests = 150000;
    // A frame is four length bytes and the body: 30 bytes for request 1 and 35 for request 150000,
    // about 5.1 MB in all.
    std::string requests;
    for (int id = 1; id <= kRequests; ++id) {
        requests += encodeFrame(R"({"id":)" + std::to_string(id) + R"(,"method":"UnLock"})");
    }
    // Sends as much as fits without waiting and moves `written` on by that much, so a frame cut in
    // the middle is continued by the next call. A full socket (EAGAIN) counts as success, because
    // being held back is what the test expects; another error means the connection is gone.
    // MSG_NOSIGNAL turns a closed peer into such an error instead of a SIGPIPE that would end the
    // test program.
    auto writeSome = [&](std::size_t& written) {
        const ssize_t sent = ::send(writer->fd(), requests.data() + written, requests.size() - written,
                                    MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) written += std::size_t(sent);
        return sent > 0 || errno == EAGAIN;
    };
    // Until nothing more goes in while the server goes round 200 times.
    std::size_t written = 0;
    for (int still = 0; still < 200 && written < requests.size(); ++still) {
        const std::size_t before = written;
        ASSERT_TRUE(writeSome(written)) << std::strerror(errno) << " after " << written << " bytes";
        // Any progress starts the count again, so the loop ends after a long run of rounds in
        // which nothing went in.
        if (written > before) still = 0;
        server_->poll(std::chrono::milliseconds(0));
    }
    // Requests left over and two clients still connected mean together that the writer was held
    // back and not dropped.
    EXPECT_LT(written, requests.size()) << "nothing held the writer back";
    EXPECT_EQ(server_->clientCount(), 2u) << "the writer was dropped";
    EXPECT_EQ(other->call("UnLock").value("hr").toInt(-1), 0) << "the other client was not served";

    FrameReader reader;
    std::string body;
    int answered = 0;
    bool inOrder = true;
    // Ends when no reply came for 30 s.
    auto stalledAt = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Writing goes on along with reading, because each reply taken makes room for the server to
    // answer and read further. The time limit moves on with every chunk received, so a slow
    // machine does not fail as long as replies keep coming.
    while (answered < kRequests && inOrder && std::chrono::steady_clock::now() < stalledAt) {
        if (written < requests.size()) {
            ASSERT_TRUE(writeSome(written)) << std::strerror(errno);
        }
        server_->poll(std::chrono::milliseconds(0));
        char chunk[65536];
        const ssize_t got = ::recv(writer->fd(), chunk, sizeof chunk, MSG_DONTWAIT);
        if (got == 0) break;
        if (got > 0) {
            reader.append(std::string_view(chunk, std::size_t(got)));
            stalledAt = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        }
        while (inOrder && reader.next(body) == FrameReader::Next::Message) {
            const QJsonObject reply = QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
            // Request ids start at 1, so the next reply must carry answered + 1. The count stops
            // at the first wrong reply, which lets the message below name the one expected and
            // show the body that came.
            inOrder = reply.value("id").toInt() == answered + 1 && reply.value("hr").toInt(-1) == 0;
            answered += inOrder ? 1 : 0;
        }
    }
    EXPECT_TRUE(inOrder) << "reply " << answered + 1 << ": " << body;
    EXPECT_EQ(answered, kRequests);
}

// A connection the process has no descriptor for waits in the listen queue
// and keeps the listener readable: the server must not wake for it on every
// poll while it cannot take it, nor stop serving the clients it has.
TEST_F(AutomationServerTest, WithNoDescriptorLeftTheListenerRestsAndTheConnectedClientsAreServed) {
    auto served = client();
    // The answered call proves that the server has accepted this client before descriptors run
    // out.
    ASSERT_EQ(served->call("UnLock").value("hr").toInt(-1), 0);
    // The next client's socket is made while there is room for it.
    std::string why;
    const auto address = SocketAddress::of(socket_, why);
    ASSERT_TRUE(address) << why;
    const int queued = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(queued, 0);
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    // F_GETFD fails on a number that is not open, so the loop stops at the lowest free one.
    int lowestFree = 0;
    while (::fcntl(lowestFree, F_GETFD) != -1) ++lowestFree;
    // The limit is one above the highest number a new descriptor may get. With 0 to 11 open,
    // lowestFree is 12 and so is the limit: accept() would need 12 and fails, while the
    // descriptors already open keep working. The hard limit stays as it was, so the old soft limit
    // can be put back.
    const rlimit full{rlim_t(lowestFree), own.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &full), 0);
    // From here until the limit is restored, results are only stored. An ASSERT that failed in
    // between would leave the function with the lowered limit still in force for the tests that
    // follow.
    const bool queuedIn = ::connect(queued, address->get(), address->size()) == 0;
    // In this poll the server meets the waiting connection and finds that it cannot take it; the
    // next one is timed.
    server_->poll(std::chrono::milliseconds(0));
    // Nothing but the listener could wake this poll; it sleeps its time.
    const auto asleep = std::chrono::steady_clock::now();
    server_->poll(std::chrono::milliseconds(30));
    const auto slept = std::chrono::steady_clock::now() - asleep;
    const QJsonObject reply = served->call("UnLock");
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);
    ASSERT_TRUE(queuedIn) << std::strerror(errno);
    // The poll was given 30 ms; 25 leaves some room for timing, while a poll woken by the listener
    // would return almost at once.
    EXPECT_GE(slept, std::chrono::milliseconds(25)) << "the listener woke the poll while nothing could be accepted";
    EXPECT_EQ(reply.value("hr").toInt(-1), 0) << "the connected client was not served";

    // With room again the waiting connection is taken and served.
    const std::string request = encodeFrame(R"({"id":7,"method":"UnLock"})");
    ASSERT_EQ(::send(queued, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
    std::string bytes;
    FrameReader reader;
    std::string body;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The server must take up the listener again by itself, since nothing here tells it that
    // descriptors are free. If no reply comes within two seconds, `body` lacks the id and the
    // check below fails.
    while (reader.next(body) != FrameReader::Next::Message && std::chrono::steady_clock::now() < deadline) {
        server_->poll(std::chrono::milliseconds(5));
        char chunk[4096];
        const ssize_t got = ::recv(queued, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) reader.append(std::string_view(chunk, std::size_t(got)));
    }
    ::close(queued);
    EXPECT_NE(body.find("\"id\":7"), std::string::npos) << body;
}

TEST_F(AutomationServerTest, APeerOfAnotherUserIsRefused) {
    // Shifting the user the server takes for its own makes the test's own connection look foreign,
    // so no second user and no root rights are needed. It is set before the client connects, so
    // that the connection is judged by it.
    server_->setOwnUid(::getuid() + 1);
    auto c = client();
    EXPECT_TRUE(c->closedByServer());
    EXPECT_EQ(server_->clientCount(), 0u);
}

TEST(PeerCredentials, OnlyOurOwnUserIsAllowed) {
    struct Case {
        uid_t peer;
        uid_t own;
        bool allowed;
    };
    // The two users must be equal. Root gets no exception in either direction: 0 is refused by
    // 1000, and 1000 by 0.
    for (const Case& c : {Case{1000, 1000, true}, Case{0, 1000, false}, Case{1000, 0, false}, Case{0, 0, true},
                          Case{65534, 1000, false}}) {
        EXPECT_EQ(peerAllowed(PeerIdentity{1, c.peer, c.peer}, c.own), c.allowed) << c.peer << " " << c.own;
    }
    // A descriptor that is no socket names nobody.
    const int notSocket = ::dup(2);
    EXPECT_FALSE(peerAllowed(notSocket, ::getuid()));
    ::close(notSocket);
}

TEST(FrameReader, BodiesComeBackWholeHoweverTheBytesAreSplit) {
    // The three frames take 11, 4 and 70004 bytes. The empty body matters: it has to come back as
    // a message of its own and not be taken for nothing having arrived.
    const std::string stream = encodeFrame("{\"a\":1}") + encodeFrame("") + encodeFrame(std::string(70000, 'x'));
    // Steps of 1 and 3 cut through the length bytes, 4096 cuts the long body, and the whole stream
    // brings three messages in a single append.
    for (std::size_t step : {std::size_t(1), std::size_t(3), std::size_t(4096), stream.size()}) {
        FrameReader reader;
        std::vector<std::string> bodies;
        for (std::size_t at = 0; at < stream.size(); at += step) {
            // substr() stops at the end of the stream, so the last piece may be shorter: with a
            // step of 3 it has 2 of the 70019 bytes.
            reader.append(std::string_view(stream).substr(at, step));
            std::string body;
            while (reader.next(body) == FrameReader::Next::Message) bodies.push_back(body);
        }
        ASSERT_EQ(bodies.size(), 3u) << step;
        EXPECT_EQ(bodies[0], "{\"a\":1}");
        EXPECT_EQ(bodies[1], "");
        EXPECT_EQ(bodies[2].size(), 70000u);
    }
    FrameReader reader;
    // The bytes read 0x00100001, or 1048577, one more than a mebibyte. The count of 4 is needed
    // because the literal begins with a NUL and would otherwise give an empty string.
    reader.append(std::string("\x00\x10\x00\x01", 4));
    std::string body;
    EXPECT_EQ(reader.next(body), FrameReader::Next::TooLong);
}

// Thousands of bodies queued at once, taken one by one while more arrive:
// each comes back whole and in order, whatever was taken before.
TEST(FrameReader, AQueueOfBodiesComesOutInOrderWhileMoreArrives) {
    constexpr int kBodies = 20000;
    // Each body begins with its number and has a length of its own, so a body lost, swapped or cut
    // in the wrong place shows: body 100 is "100xxx", since 100 % 97 is 3.
    auto bodyOf = [](int i) { return std::to_string(i) + std::string(std::size_t(i % 97), 'x'); };
    std::string stream;
    for (int i = 0; i < kBodies; ++i) stream += encodeFrame(bodyOf(i));
    FrameReader reader;
    int taken = 0;
    std::string body;
    // A piece that ends inside a length, one that ends inside a body, the rest.
    const std::size_t cuts[] = {stream.size() / 2 + 1, stream.size() / 2 + 1000, stream.size()};
    std::size_t at = 0;
    for (const std::size_t cut : cuts) {
        // At most 5000 of the 20000 bodies are taken after each piece, so new bytes are added
        // behind ones still waiting, and at least 5000 remain for the loop at the end.
        reader.append(std::string_view(stream).substr(at, cut - at));
        at = cut;
        // Leave some waiting for the next piece.
        for (int i = 0; i < kBodies / 4 && reader.next(body) == FrameReader::Next::Message; ++i) {
            ASSERT_EQ(body, bodyOf(taken)) << taken;
            ++taken;
        }
    }
    while (reader.next(body) == FrameReader::Next::Message) {
        ASSERT_EQ(body, bodyOf(taken)) << taken;
        ++taken;
    }
    EXPECT_EQ(taken, kBodies);
    // Nothing may stay behind once the last body is out, or a long connection would go on holding
    // bytes it has already handed over.
    EXPECT_EQ(reader.buffered(), 0u);
}

}  // namespace
}  // namespace qel::host::automation::test
