// The automation server over the real libraries: the core, the target GUI
// and the transport loaded as the program loads them, connected to qelvarsim
// started as its own process, and a server listening in a private runtime
// folder of the test's own. Clients speak to it over the real socket while
// the test drives the server's poll.
#pragma once

#include "host/frame/automation/automation_server.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"
#include "tests/support/loaded_library.h"
#include "tests/support/sim_process.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel::host::automation::test {

// A client of the server in this process: every wait drives the server.
class TestClient {
public:
    TestClient(AutomationServer& server, const std::filesystem::path& socket);
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    void sendRaw(const std::string& bytes);
    // Sends {"id", "method", "params"} and waits for the reply to it; events
    // that come before are kept.
    QJsonObject call(const std::string& method, const QJsonArray& params = {});
    // The next message of any kind; an empty object when none came in time
    // or the server closed the connection.
    QJsonObject next(std::chrono::milliseconds wait = std::chrono::seconds(2));
    // True when the server has closed the connection.
    bool closedByServer(std::chrono::milliseconds wait = std::chrono::seconds(2));
    std::vector<std::int32_t> takeEvents(std::chrono::milliseconds settle = std::chrono::milliseconds(20));
    void close();
    int fd() const { return fd_; }

private:
    AutomationServer& server_;
    int fd_ = -1;
    std::string buffer_;
    int nextId_ = 1;
    std::vector<std::int32_t> events_;
};

// The server alone, over the libraries but without a target.
class AutomationServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TestClient> client() { return std::make_unique<TestClient>(*server_, socket_); }
    // Binds a core entry point by name.
    void* core(const char* name) const;

    system::TemporaryFolder folder_{"qelvar-automation-"};
    std::filesystem::path socket_;
    qel::test::LoadedLibrary transport_{"libparlex.so"};
    qel::test::LoadedLibrary core_{"libqelvardll.so"};
    qel::test::LoadedLibrary gui_{"libqelvargui.so"};
    std::shared_ptr<ui::RecordingUiServices> ui_;
    std::unique_ptr<AutomationServer> server_;
    std::string previousRuntime_;
    bool commandsReady_ = false;
};

// The same with qelvarsim connected through the transport.
class AutomationTargetTest : public AutomationServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::optional<qel::test::SimProcess> sim_;
};

}  // namespace qel::host::automation::test
