// Start-up against qelvarsim over TCP: the settings a test writes, the
// sheets it answers, the link that is or is not opened.
#include "host/frame/app/vqb_core_app.h"
#include "settings_fixture.h"
#include "targetgui/api/startup.h"
#include "targetgui/settings/mcu_page.h"
#include "tests/support/sim_process.h"
#include "tests/support/tcp_listening.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdio>

namespace qel::targetgui::test {
namespace {

std::string hex(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

class TargetStartupTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startSim({}));
        mcu_ = writeFile("dulo.mcu", "0\n3FF\n400\n2BFF\nF80000\nFFFFFF\n[BreakPoint]\nCount=8\n");
        write("PARLEX", "IF", "2");
        write("PARLEX", "IPADDR", "127.0.0.1");
        write("PARLEX", "LANPORT", hex(port_));
        write("MCU", "PATH", mcu_.string());
        write("OTHER", "TIMEOUT", "5");
        write("OTHER", "HIDE", "1");
        write("EMEM", "NextHide", "1");
    }
    void TearDown() override {
        core<int (*)()>("IN1_Dis_Connect")();
        if (auto close = reinterpret_cast<int (*)()>(::dlsym(transportModule(), "COM_Close"))) close();
        sim_.reset();
        SettingsTest::TearDown();
    }

    void startSim(std::vector<std::string> options) {
        sim_.reset();
        options.insert(options.begin(), {"--tcp", "0"});
        std::string why;
        sim_ = qel::test::SimProcess::start("qelvarsim", options, why);
        ASSERT_TRUE(sim_) << why;
        ASSERT_TRUE(sim_->tcpPort()) << sim_->firstLine();
        port_ = *sim_->tcpPort();
        write("PARLEX", "LANPORT", hex(port_));
    }

    // Whether the simulator listens for a client again.
    bool waitListening() const { return qel::test::waitTcpListening(port_, std::chrono::seconds(2)); }

    bool linkOpen() const {
        const char* text = nullptr;
        return core<int (*)(const char**)>("IN1_GetCommType")(&text) == 1;
    }
    // Whether the core has the emulation-memory exports the start-up needs
    // once it is connected.
    static bool secondLayer() { return ::dlsym(coreModule(), "in2_set_emem_data") != nullptr; }

    std::optional<qel::test::SimProcess> sim_;
    int port_ = 0;
    std::filesystem::path mcu_;
};

TEST_F(TargetStartupTest, HiddenSheetsConnectStraightAway) {
    if (!secondLayer()) GTEST_SKIP() << "the core lacks the emulation-memory exports";
    EXPECT_EQ(VqbInitInstance(), 1) << (messages().empty() ? "" : messages().front());
    EXPECT_TRUE(presenter_->shown.empty());
    EXPECT_TRUE(linkOpen());
    const std::string firmware = core<const char* (*)()>("IN1_Get_FwVersion")();
    EXPECT_EQ(firmware, "Firmware \"MONTIVO.S\" V.2.10.00 \n");
    // The information window came and went.
    ASSERT_GE(ui_->progressCount(), 1u);
    EXPECT_FALSE(ui_->progress(ui_->progressCount() - 1)->open);
}

TEST_F(TargetStartupTest, TheSavedEmulationMemoryReachesTheTarget) {
    if (!secondLayer()) GTEST_SKIP() << "the core lacks the emulation-memory exports";
    write("EMEM", "DebugMonitorAddress", "E0");
    write("EMEM", "Area2Map", "INTERNAL");
    write("EMEM", "Area2BankAddress", "8");
    ASSERT_EQ(VqbInitInstance(), 1) << (messages().empty() ? "" : messages().front());
    std::array<std::uint32_t, 7> words{};
    auto read = core<int (*)(std::uint32_t*)>("in2_get_emem_data");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read(words.data()), 1);
    // The monitor bank and the processor mode character.
    EXPECT_EQ(words[0], 0xE0u);
    EXPECT_EQ(words[1], static_cast<std::uint32_t>('0'));
}

TEST_F(TargetStartupTest, CancelOnTheFirstSheetOpensNoLink) {
    write("OTHER", "HIDE", "0");
    EXPECT_EQ(VqbInitInstance(), 0);
    EXPECT_EQ(presenter_->shown, (std::vector<std::string>{"Init"}));
    EXPECT_FALSE(linkOpen());
    EXPECT_EQ(ui_->progressCount(), 0u);
}

TEST_F(TargetStartupTest, CtrlShowsTheSheetEvenWhenHidden) {
    ui_->setControlKeyHeld(true);
    EXPECT_EQ(VqbInitInstance(), 0);
    EXPECT_EQ(presenter_->shown, (std::vector<std::string>{"Init"}));
}

TEST_F(TargetStartupTest, AWrongPortIsMendedOnTheRetrySheet) {
    // Only the emulator layout of the MCU page offers the LAN link.
    write("INIT", "USE_EM9300", "1");
    write("PARLEX", "LANPORT", "1");
    const int rightPort = port_;
    presenter_->queue([rightPort](PropertySheet& sheet) {
        auto& page = static_cast<McuPage&>(sheet.page(0));
        EXPECT_EQ(page.field(mcu::kLanPort).text, "1");
        // The sheet at start-up does not offer the emulator's LAN dialog.
        EXPECT_FALSE(page.field(mcu::kTarget).visible && page.field(mcu::kTarget).enabled);
        page.setText(mcu::kLanPort, hex(rightPort));
        return pressOk(sheet);
    });
    const int result = VqbInitInstance();
    EXPECT_EQ(presenter_->shown, (std::vector<std::string>{"Init"}));
    // The failed attempt showed its error (nobody listens on port 1); a fatal
    // one asks the program to end, which the retry takes back.
    ASSERT_FALSE(messages().empty());
    EXPECT_NE(messages().front().find("16005"), std::string::npos) << messages().front();
    EXPECT_EQ(vqbApp().GetQuitFlag(), 0);
    EXPECT_EQ(key("OTHER", "HIDE"), "0");
    EXPECT_EQ(key("PARLEX", "LANPORT"), hex(port_));
    if (secondLayer()) {
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(linkOpen());
    } else {
        // Connected, then stopped at the first emulation-memory export.
        EXPECT_EQ(result, 0);
        EXPECT_EQ(messages().back(), "Can not get the address of the function in2_set_emem_data.");
    }
}

TEST_F(TargetStartupTest, AMissingMcuFileIsReportedAndTheSheetOffered) {
    write("MCU", "PATH", (folder_.path() / "gone.mcu").string());
    EXPECT_EQ(VqbInitInstance(), 0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "Can't Open MCU file.");
    EXPECT_EQ(presenter_->shown, (std::vector<std::string>{"Init"}));
    EXPECT_EQ(key("OTHER", "HIDE"), "0");
    EXPECT_FALSE(linkOpen());
    // Nothing was said to the target, so no information window either.
    EXPECT_EQ(ui_->progressCount(), 0u);
}

TEST_F(TargetStartupTest, AFirmwareDownloadFailureEndsWithoutRetry) {
    write("MCU", "PATH", (folder_.path() / "gone.mcu").string());
    // The error the failed attempt leaves decides; the attempt clears any
    // older one first, so only its own counts.
    setError(16221);
    EXPECT_EQ(VqbInitInstance(), 0);
    EXPECT_EQ(presenter_->shown, (std::vector<std::string>{"Init"}));
}

TEST_F(TargetStartupTest, AnMcuFileOfFourLinesIsRefusedByTheEmulatorCore) {
    setDefinition({{"INIT", {{"USE_EM9300", "1"}}}});
    write("INIT", "USE_EM9300", "1");
    std::filesystem::remove(mcu_);
    writeFile("dulo.mcu", "0\n3FF\n400\n2BFF\n");
    EXPECT_EQ(VqbInitInstance(), 0);
    ASSERT_FALSE(messages().empty());
    EXPECT_NE(messages().front().find("6601"), std::string::npos) << messages().front();
    EXPECT_NE(messages().front().find("Address value is out of range."), std::string::npos);
    EXPECT_EQ(presenter_->shown, (std::vector<std::string>{"Init"}));
    EXPECT_FALSE(linkOpen());
}

TEST_F(TargetStartupTest, DownloadWithMonitorFollowsTheDefinitionFile) {
    write("MCU", "PATH", (folder_.path() / "gone.mcu").string());
    write("MON_FILE", "DownloadWithMonitor", "1");
    VqbInitInstance();
    // The MCU file is checked first: nothing else happened yet.
    EXPECT_EQ(key("MON_FILE", "DownloadWithMonitor"), "1");
    write("MCU", "PATH", mcu_.string());
    presenter_->queue([](PropertySheet&) { return false; });
    write("PARLEX", "LANPORT", "1");
    write("OTHER", "HIDE", "1");
    VqbInitInstance();
    EXPECT_EQ(key("MON_FILE", "DownloadWithMonitor"), std::nullopt);
    setDefinition({{"GENERAL", {{"DownloadWithMonitor", "1"}}}});
    write("OTHER", "HIDE", "1");
    VqbInitInstance();
    EXPECT_EQ(key("MON_FILE", "DownloadWithMonitor"), "1");
}

TEST_F(TargetStartupTest, TheLanDialogReadsAndWritesTheTargetsSettings) {
    ASSERT_EQ(VqbInitInstance(), 1) << (messages().empty() ? "" : messages().front());
    LanConfigDialog lan;
    lan.activate(*presenter_);
    // Without configuration kind "4" there is no gateway.
    EXPECT_FALSE(lan.field(lan::kGateway).enabled);
    const std::pair<const char*, const char*> refused[] = {
        {"192.168.0.300", "255.255.255.0"}, {"192.168.0", "255.255.255.0"}, {"", "255.255.255.0"},
        {"10.0.0.1", "255.255.255.0."},     {"10.0.0.1", ""},
    };
    for (const auto& [address, mask] : refused) {
        ASSERT_TRUE(lan.setText(lan::kAddress, address));
        ASSERT_TRUE(lan.setText(lan::kMask, mask));
        ASSERT_TRUE(lan.setText(lan::kPort, "1f90"));
        EXPECT_FALSE(lan.ok()) << address << " " << mask;
    }
    EXPECT_EQ(ui_->beeps(), 5);
    ASSERT_TRUE(lan.setText(lan::kPort, "1g"));
    ASSERT_TRUE(lan.setText(lan::kAddress, "10.0.0.1"));
    ASSERT_TRUE(lan.setText(lan::kMask, "255.255.255.0"));
    EXPECT_FALSE(lan.ok());
    ASSERT_TRUE(lan.setText(lan::kPort, "1F90"));
    ASSERT_TRUE(lan.ok()) << (messages().empty() ? "" : messages().back());
    EXPECT_EQ(key("PARLEX", "SUBNET"), std::to_string(static_cast<int>(0xFFFFFF00u)));

    LanConfigDialog again;
    again.activate(*presenter_);
    EXPECT_EQ(again.field(lan::kAddress).text, "10.0.0.1");
    EXPECT_EQ(again.field(lan::kMask).text, "255.255.255.0");
    EXPECT_EQ(again.field(lan::kPort).text, "1f90");
    EXPECT_EQ(again.field(lan::kGateway).text, "");
}

TEST_F(TargetStartupTest, TheGatewayOfConfigurationKindFour) {
    ASSERT_NO_FATAL_FAILURE(startSim({"--kind", "4"}));
    write("OTHER", "MonitorCheck", "0");
    ASSERT_EQ(VqbInitInstance(), 1) << (messages().empty() ? "" : messages().front());
    LanConfigDialog lan;
    lan.activate(*presenter_);
    EXPECT_TRUE(lan.field(lan::kGateway).enabled);
    ASSERT_TRUE(lan.setText(lan::kAddress, "172.16.1.2"));
    ASSERT_TRUE(lan.setText(lan::kMask, "255.255.0.0"));
    ASSERT_TRUE(lan.setText(lan::kPort, "400"));
    ASSERT_TRUE(lan.setText(lan::kGateway, "172.16"));
    EXPECT_FALSE(lan.ok());
    ASSERT_TRUE(lan.setText(lan::kGateway, "172.16.0.1"));
    ASSERT_TRUE(lan.ok()) << (messages().empty() ? "" : messages().back());
    LanConfigDialog again;
    again.activate(*presenter_);
    EXPECT_EQ(again.field(lan::kGateway).text, "172.16.0.1");
    EXPECT_EQ(again.field(lan::kPort).text, "400");
}

TEST_F(TargetStartupTest, TheEmulationMemorySheetShowsOnceConnected) {
    write("EMEM", "NextHide", "0");
    presenter_->queue([this](PropertySheet& sheet) {
        // The information window is down while the sheet is up.
        EXPECT_EQ(ui_->progressCount(), 1u);
        EXPECT_FALSE(ui_->progress(0)->open);
        auto& emem = static_cast<EmemSheet&>(sheet);
        EXPECT_FALSE(emem.viewMode());
        // The pin levels came from the simulated board.
        for (std::int32_t level : emem.procPage().levels()) EXPECT_TRUE(level == 0 || level == 1) << level;
        EXPECT_FALSE(emem.selectPage(1, *presenter_));
        EXPECT_FALSE(emem.bankPage().field(emem::kLength1).items.empty());
        EXPECT_TRUE(emem.bankPage().setText(emem::kMonitorBank, "E8"));
        emem.setNextHide(true);
        return pressOk(sheet);
    });
    ASSERT_EQ(VqbInitInstance(), 1) << (messages().empty() ? "" : messages().front());
    EXPECT_EQ(presenter_->shown, (std::vector<std::string>{"Emem"}));
    EXPECT_EQ(key("EMEM", "DebugMonitorAddress"), "E8");
    EXPECT_EQ(key("EMEM", "NextHide"), "1");
    std::array<std::uint32_t, 7> words{};
    ASSERT_EQ(core<int (*)(std::uint32_t*)>("in2_get_emem_data")(words.data()), 1);
    EXPECT_EQ(words[0], 0xE8u);
    // The information window came back for the rest and went again.
    ASSERT_EQ(ui_->progressCount(), 2u);
    EXPECT_FALSE(ui_->progress(1)->open);
}

TEST_F(TargetStartupTest, TheRetrySkipsTheEmulationMemoryStepForKindA) {
    ASSERT_NO_FATAL_FAILURE(startSim({"--kind", "A", "--fw-version", "2.10.00"}));
    // No firmware check: the firmware-information file is named after the
    // program, and this test program has none.
    write("OTHER", "MonitorCheck", "0");
    // The LAN link is offered only in the emulator layout of the MCU page.
    write("INIT", "USE_EM9300", "1");
    write("EMEM", "NextHide", "0");
    // At the first start the kind is not known yet: the sheet shows, and its
    // Cancel fails the attempt. The retry knows the board is of kind A.
    presenter_->queue([](PropertySheet& sheet) {
        EXPECT_EQ(sheet.caption(), "Emem");
        return false;
    });
    presenter_->queue([this](PropertySheet& sheet) {
        EXPECT_EQ(sheet.caption(), "Init");
        // A person takes longer than the simulator needs to take a new client.
        EXPECT_TRUE(waitListening());
        return pressOk(sheet);
    });
    EXPECT_EQ(VqbInitInstance(), 1) << (messages().empty() ? "" : messages().front());
    EXPECT_EQ(presenter_->shown, (std::vector<std::string>{"Emem", "Init"}));
    EXPECT_TRUE(linkOpen());
}

TEST(DottedAddressTest, FourPartsOfAtMost255) {
    EXPECT_EQ(parseDottedAddress("192.168.0.44"), 0xC0A8002Cu);
    EXPECT_EQ(parseDottedAddress("0.0.0.0"), 0u);
    EXPECT_EQ(parseDottedAddress("255.255.255.255"), 0xFFFFFFFFu);
    for (const char* bad : {"192.168.0.300", "1.2.3", "1.2.3.4.5", "1..2.3", " 1.2.3.4", "1.2.3.4 ", "a.b.c.d",
                            "1.2.3.0004", "", "-1.2.3.4"}) {
        EXPECT_FALSE(parseDottedAddress(bad)) << bad;
    }
    EXPECT_EQ(formatDottedAddress(0xC0A8002Cu), "192.168.0.44");
}

}  // namespace
}  // namespace qel::targetgui::test
