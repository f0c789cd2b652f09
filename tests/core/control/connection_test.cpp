// Connecting to qelvarsim over each link, the firmware check and download.
#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/target/control/connection.h"
#include "core/target/error_state.h"
#include "tests/support/target_fixture.h"

#include <cstdio>
#include <fstream>

namespace qel::test {
namespace {

using core::errorState;

// Opens real connections to a simulator process, over TCP and over shared memory, and looks at
// what the firmware check leaves behind. The link tests start a simulator with the version and
// kind they need, connect, then read the outcome from the return value, the shared error state and
// the IN1 and IN2 queries. A return of 1 can still carry a warning, so both have to be read. The
// last two tests need no target: they feed small record files to the reader that takes version and
// kind from firmware.
TEST_P(TargetTest, ConnectsChecksTheFirmwareAndDescribesTheLink) {
    ASSERT_TRUE(connect({}));
    EXPECT_EQ(IN1_Get_ParlexType(), 282);
    EXPECT_EQ(IN2_CheckEmulatorType(), 'F');
    EXPECT_EQ(IN2_Get_target_type(), 0);
    const char* text = nullptr;
    if (GetParam() == Link::Tcp) {
        ASSERT_EQ(IN1_GetCommType(&text), 1);
        EXPECT_STREQ(text, "LAN:");
    } else if (IN1_GetCommType(&text) == 1) {
        EXPECT_STREQ(text, "SIM");
    } else {
        // The transport reports no kind for its simulator link yet.
        EXPECT_EQ(text, nullptr);
    }
    EXPECT_STREQ(IN1_Get_FwVersion(), "Firmware \"MONTIVO.S\" V.2.10.00 \n");
    EXPECT_EQ(IN1_Get_service_info(1032), 5);
    // After the link is closed there is no text, and a new connection builds it again.
    IN1_Dis_Connect();
    EXPECT_EQ(IN1_GetCommType(&text), 0);
    // On TCP the pointer still holds "LAN:" from the earlier call, so null shows that the failing
    // call clears it.
    EXPECT_EQ(text, nullptr);
}

TEST_P(TargetTest, AnOlderFirmwareIsDownloadedPackedAndTheConfigurationReadAgain) {
    // Set before connecting, because here the download runs inside connect().
    fastWaits(true);
    ASSERT_TRUE(connect({"--kind", "A", "--fw-version", "2.00.00"}, 1));
    EXPECT_EQ(IN2_CheckEmulatorType(), 'A');
    EXPECT_EQ(IN1_Get_service_info(1032), 6);
    // The monitor now reports the version of the shipped file.
    EXPECT_NE(std::string(IN1_Get_FwVersion()).find("V.2.10.00"), std::string::npos) << IN1_Get_FwVersion();
    EXPECT_EQ(ui_->answersLeft(), 0u);
}

TEST_P(TargetTest, AFirmwareMismatchWithoutDownloadIsKeptAsAWarning) {
    std::string host;
    std::string port;
    ASSERT_TRUE(startSim({"--kind", "A", "--fw-version", "2.00.00"}, host, port));
    ASSERT_EQ(IN1_SetEnv("MONTIVO", 5, 0), 1);
    // The mismatch does not fail the call: it returns 1 and only the error state tells of the
    // warning.
    EXPECT_EQ(IN1_Init(282, host.data(), port.data()), 1);
    EXPECT_EQ(errorState().error(), 16220u);
    EXPECT_EQ(ui_->answersLeft(), 0u);
}

TEST_P(TargetTest, AMissingFirmwareFileIsKeptAsAWarningAndTheLinkStays) {
    std::string host;
    std::string port;
    ASSERT_TRUE(startSim({}, host, port));
    // The name goes in without its extension; the error text below shows ".S" added to it.
    ASSERT_EQ(IN1_SetEnv("NOSUCHFIRMWARE", 5, 0), 1);
    EXPECT_EQ(IN1_Init(282, host.data(), port.data()), 1);
    EXPECT_EQ(errorState().error(), 16206u);
    EXPECT_NE(std::string(errorState().text(0)).find("NOSUCHFIRMWARE.S"), std::string::npos) << errorState().text(0);
    // The monitor answered: the connection is there to use.
    EXPECT_EQ(IN1_init_inter(), 1) << errorState().error();
}

TEST_P(TargetTest, ANewerTargetFirmwareNamesTheProduct) {
    std::string host;
    std::string port;
    ASSERT_TRUE(startSim({"--fw-version", "2.11.00"}, host, port));
    ASSERT_EQ(IN1_SetEnv("MONTIVO", 5, 1), 1);
    // The download flag is on, yet a target at 2.11.00, above the shipped 2.10.00, keeps its
    // firmware and connects with a warning.
    EXPECT_EQ(IN1_Init(282, host.data(), port.data()), 1);
    EXPECT_EQ(errorState().error(), 16211u);
    EXPECT_STREQ(errorState().text(0), "Qelvar");
}

TEST_P(TargetTest, TheRecordByRecordDownloadSendsTheWholeFile) {
    ASSERT_TRUE(connect({}));
    fastWaits(true);
    const std::string path = binDir() + "/MONTIVO.S";
    std::FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    static int progressCalls = 0;
    // The callback captures nothing and so counts in a static, which must be reset because the
    // body can run for both links in one process.
    progressCalls = 0;
    EXPECT_EQ(IN2_Download_monitorfile(file, path.c_str(), [](std::FILE*) { ++progressCalls; }), 1)
        << errorState().error();
    std::fclose(file);
    EXPECT_GT(progressCalls, 2);
    // The monitor still answers afterwards.
    std::uint32_t pc = 0;
    EXPECT_EQ(IN1_Get_PC(&pc), 1);
}

TEST_P(TargetTest, ABrokenFirmwareFileEndsTheDownloadWithItsPath) {
    ASSERT_TRUE(connect({}));
    const auto path = std::filesystem::temp_directory_path() / ("qelvar_broken_" + std::to_string(getpid()) + ".S");
    // Both checksums hold, so the missing end is the only defect: 07+02+10+F0 is 109 hex, low byte
    // 09, complement F6.
    std::ofstream(path) << "S00600004844521B\nS1070000021000F0F6\n";  // no end record
    std::FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(IN2_Download_monitorfile(file, path.c_str(), nullptr), 0);
    std::fclose(file);
    EXPECT_EQ(errorState().error(), 16205u);
    EXPECT_STREQ(errorState().text(0), path.c_str());
    std::filesystem::remove(path);
    // The aborted transfer leaves the monitor in text mode.
    std::uint32_t pc = 0;
    EXPECT_EQ(IN1_Get_PC(&pc), 1) << errorState().error();
}

INSTANTIATE_TEST_SUITE_P(Links, TargetTest, ::testing::Values(Link::Tcp, Link::SharedMemory), linkName);

TEST(FirmwareIdentityTest, BlankLinesAndHeadersBeforeTheFirstDataRecordAreSkipped) {
    const auto path = std::filesystem::temp_directory_path() / ("qelvar_fw_" + std::to_string(getpid()) + ".S");
    // First data record at 0000: 02 10 00 0F -> version 021000, kind 0F.
    std::ofstream(path) << "\n   \nS00600004844521B\n  S10700000210000FD7\nS9030000FC\n";
    const auto id = core::control::readFirmwareIdentity(path.string());
    // Removed before the assertions, so that an early return from ASSERT_TRUE leaves no file
    // behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->version, 0x021000u);
    EXPECT_EQ(id->kind, 0x0Fu);
}

TEST(FirmwareIdentityTest, AFileStartingWithAnEndRecordOrABadChecksumHasNoVersion) {
    const auto path = std::filesystem::temp_directory_path() / ("qelvar_fw9_" + std::to_string(getpid()) + ".S");
    // The second text is one off in its checksum: 07+02+10+0F is 28 hex, whose complement is D7,
    // not D8. The empty text stands for a file with no record at all.
    for (const char* text : {"S9030000FC\n", "S10700000210000FD8\n", ""}) {
        // The unnamed stream closes at the end of this statement, so the text is on file before it
        // is read; opening it again truncates the previous one.
        std::ofstream(path) << text;
        EXPECT_FALSE(core::control::readFirmwareIdentity(path.string())) << text;
    }
    std::filesystem::remove(path);
    EXPECT_FALSE(core::control::readFirmwareIdentity(path.string()));
}

}  // namespace
}  // namespace qel::test
