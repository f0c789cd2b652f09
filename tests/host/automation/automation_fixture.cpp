/*
 * Runs an automation server and its clients in one thread, so the server moves only when someone
 * calls its poll; each wait of a client therefore polls the server between its own non-blocking
 * reads or writes. The server fixture points the loaded libraries at a settings file in a
 * temporary folder, starts listening there and then connects the core's events. The target fixture
 * adds a simulator process and links the core to it. The application, the automation object, the
 * UI services and the environment are shared by the whole process, so TearDown puts them back for
 * the next test.
 */
#include "tests/host/automation/automation_fixture.h"
#include "tests/host/automation/automation_process_fixture.h"

#include "core/api/env.h"
#include "core/api/evt.h"
#include "core/api/in1.h"
#include "core/api/load.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/automation/core_event_sink.h"
#include "host/frame/automation/frame_codec.h"
#include "host/frame/automation/local_socket.h"
#include "host/frame/errors/err_functions.h"
#include "targetgui/api/cmd.h"

#include <QJsonDocument>

#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace qel::host::automation::test {

// A local connect can succeed before the server has accepted it, so one poll follows to let the
// server take the client in. When the connect fails, fd_ stays negative and connected() says so.
TestClient::TestClient(AutomationServer& server, const std::filesystem::path& socket) : server_(server) {
    fd_ = connectTo(socket).release();
    if (fd_ < 0) return;
    server_.poll(std::chrono::milliseconds(0));
}

TestClient::~TestClient() { close(); }

// Resetting fd_ lets a test close the client early and the destructor call this again without
// closing a descriptor twice.
void TestClient::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// A blocking send would hang once the socket's buffer is full, because the reader is the server in
// this same thread. On EAGAIN the server is polled to make room; any other error ends the send
// quietly, and the test notices by the missing reply.
void TestClient::sendRaw(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            done += std::size_t(sent);
        } else if (sent < 0 && errno == EAGAIN) {
            server_.poll(std::chrono::milliseconds(1));
        } else {
            return;
        }
    }
}

// The buffer is tried first, since one read can bring several messages. The deadline is looked at
// only when there is nothing to read, so even a wait of 0 gets one poll and one read. A poll that
// serves a long call can take longer than the wait.
QJsonObject TestClient::next(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (auto message = takeMessage(buffer_)) return *message;
        server_.poll(std::chrono::milliseconds(0));
        char chunk[65536];
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got == 0) return {};
        if (got > 0) {
            buffer_.append(chunk, std::size_t(got));
            continue;
        }
        if (std::chrono::steady_clock::now() > deadline) return {};
        pollfd fd{fd_, POLLIN, 0};
        ::poll(&fd, 1, 1);
    }
}

// Events that arrive before the reply are kept for takeEvents; a reply with another id is dropped.
// The wait starts anew for each message, and an empty object means none came in time or the
// connection closed.
QJsonObject TestClient::call(const std::string& method, const QJsonArray& params) {
    const int id = nextId_++;
    const QJsonObject request{{"id", id}, {"method", QString::fromStdString(method)}, {"params", params}};
    sendRaw(encodeFrame(QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString()));
    for (;;) {
        const QJsonObject message = next();
        if (message.isEmpty()) return message;
        if (message.contains("event")) {
            events_.push_back(message.value("event").toInt());
            continue;
        }
        if (message.value("id").toInt() == id) return message;
    }
}

// Whatever is read here is thrown away, so take the replies you need first. A reset connection
// counts as closed too.
bool TestClient::closedByServer(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
        server_.poll(std::chrono::milliseconds(1));
        char chunk[65536];
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN)) return true;
    }
    return false;
}

// The settle time starts again after each message, so this ends after one quiet spell. Replies
// found on the way are dropped.
std::vector<std::int32_t> TestClient::takeEvents(std::chrono::milliseconds settle) {
    // Events may still be on their way: take what has come in by then.
    for (QJsonObject message = next(settle); !message.isEmpty(); message = next(settle)) {
        if (message.contains("event")) events_.push_back(message.value("event").toInt());
    }
    return std::exchange(events_, {});
}

void AutomationServerTest::SetUp() {
    ASSERT_TRUE(transport_) << transport_.error();
    ASSERT_TRUE(core_) << core_.error();
    ASSERT_TRUE(gui_) << gui_.error();
    ui_ = std::make_shared<ui::RecordingUiServices>();
    ui::installUiServices(ui_);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An empty string stands for a variable that was not set; TearDown then unsets it.
    previousRuntime_ = runtime ? runtime : "";
    ::setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
    std::ofstream(folder_.path() / "qelvar.ini") << "[OTHER]\nSTOPEMULATOR=1\n";
    // The decltype only borrows the declared signature for the address found by name; the test
    // does not link to the function itself.
    reinterpret_cast<decltype(&::ENV_SetInitFile)>(core("ENV_SetInitFile"))((folder_.path() / "qelvar.ini").c_str());
    ASSERT_EQ(reinterpret_cast<decltype(&::ENV_SetParlexInstance)>(core("ENV_SetParlexInstance"))(transport_.get()), 1);
    vqbApp().SetProfileFile(folder_.path() / "qelvar.ini");
    vqbApp().SetModules(core_.get(), gui_.get(), transport_.get(), nullptr);
    ERR_Init();
    // Kept rather than asserted, so tests that need no command language still run without it.
    commandsReady_ = reinterpret_cast<decltype(&::CMD_Init)>(::dlsym(gui_.get(), "CMD_Init"))() == 1;
    automationObject().setCommandsReady(commandsReady_);
    socket_ = folder_.path() / "qelvar" / "vq_dove" / "automation";
    std::string why;
    server_ = AutomationServer::listen(socket_, automationObject(), why);
    ASSERT_TRUE(server_) << why;
    automationObject().unlock();
    ASSERT_TRUE(connectCoreEvents(core_.get(), automationObject()));
    reinterpret_cast<decltype(&::EVT_RequestMode)>(core("EVT_RequestMode"))(1);
}

// Events are cut off first, so none arrives while the server goes away. The application's module
// handles are cleared here because the fixture's library members are destroyed only after
// TearDown.
void AutomationServerTest::TearDown() {
    disconnectCoreEvents(core_.get());
    server_.reset();
    automationObject().unlock();
    automationObject().setDownloading(false);
    automationObject().setCommandsReady(true);
    vqbApp().SetModules(nullptr, nullptr, nullptr, nullptr);
    vqbApp().SetProfileFile({});
    ui::installUiServices(nullptr);
    if (previousRuntime_.empty()) {
        ::unsetenv("XDG_RUNTIME_DIR");
    } else {
        ::setenv("XDG_RUNTIME_DIR", previousRuntime_.c_str(), 1);
    }
}

void* AutomationServerTest::core(const char* name) const { return ::dlsym(core_.get(), name); }

void AutomationTargetTest::SetUp() {
    AutomationServerTest::SetUp();
    // A failed ASSERT in the base SetUp leaves only that function, so it has to be checked before
    // going on.
    if (HasFatalFailure()) return;
    std::string why;
    // Port 0 lets the system pick a free port, which the simulator then reports; tests running
    // side by side do not collide.
    sim_ = qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
    ASSERT_TRUE(sim_) << why;
    const auto port = sim_->tcpPort();
    ASSERT_TRUE(port) << sim_->firstLine();
    std::string host = "127.0.0.1";
    std::string portText = std::to_string(*port);
    auto setEnv = reinterpret_cast<decltype(&::IN1_SetEnv)>(core("IN1_SetEnv"));
    auto init = reinterpret_cast<decltype(&::IN1_Init)>(core("IN1_Init"));
    auto initInter = reinterpret_cast<decltype(&::IN1_init_inter)>(core("IN1_init_inter"));
    ASSERT_EQ(setEnv("MONTIVO", 5, 0), 1);
    ASSERT_EQ(init(282, host.data(), portText.data()), 1);
    ASSERT_EQ(initInter(), 1);
    reinterpret_cast<decltype(&::IN1_Reset_BP_Tbl)>(core("IN1_Reset_BP_Tbl"))(0, 0xFFFFFFFF);
    reinterpret_cast<decltype(&::IN1_Set_BP_MaxCount)>(core("IN1_Set_BP_MaxCount"))(64);
    ASSERT_EQ(reinterpret_cast<decltype(&::LOAD_Init)>(core("LOAD_Init"))(), 1);
}

void AutomationTargetTest::TearDown() {
    // The link is closed while the simulator still runs to answer. TearDown also follows a failed
    // SetUp, so the entry point may be missing.
    if (auto disconnect = reinterpret_cast<decltype(&::IN1_Dis_Connect)>(core("IN1_Dis_Connect"))) disconnect();
    sim_.reset();
    AutomationServerTest::TearDown();
}

}  // namespace qel::host::automation::test
