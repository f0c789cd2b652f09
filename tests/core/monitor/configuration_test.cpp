/*
 * Checks how a configuration reply becomes the Conf words and the target kind in Info[0], and how
 * kind 'A' goes on to find a firmware name in a text file beside the program. The fixture points
 * the program path at a temporary folder, so each test controls that file. The later tests call
 * the line parser, the search, the path rule and the naming rule directly, without a link.
 */
#include "core/api/in3.h"
#include "core/target/monitor/commands/firmware_info_file.h"
#include "monitor_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qel::core::monitor::test {
namespace {

namespace fs = std::filesystem;

// The 36 characters after the state: word 0 'M'; A=0xB, B=5; kind id 0A;
// groups 1234, 5678, 9ABC; 11 22; 33 44 55; kind; version 01 02 03; 'x' 'y'.
std::string configReply(char kind) {
    // The leading std::string makes each + append text; between a literal and a char it would be
    // pointer arithmetic.
    return std::string("(0MB50A1234567" "89ABC112233445") + "5" + kind + "010203xy)";
}

class Configuration : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        // The process id and the test name keep tests that run in parallel from sharing a folder.
        folder_ = fs::temp_directory_path() /
                  ("qelvar_fwi_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
        // The program file is never created. Only its path matters, since the name of the
        // information file is derived from it.
        monitor().context.hooks.programPath = [this] { return (folder_ / "qelvar.bin").string(); };
    }
    void TearDown() override {
        fs::remove_all(folder_);
        MonitorTest::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // command reads it. Each call replaces the previous contents.
    void writeInfo(const std::string& text) { std::ofstream(folder_ / "qelvar.fwi") << text; }
    static const std::string& firmwareName() { return monitor().configuration.firmwareName(); }

    fs::path folder_;
};

TEST_F(Configuration, ReplyFillsTheConfigurationWords) {
    link.send(configReply('F'));
    EXPECT_EQ(in3_CONF(), '0');
    EXPECT_EQ(link.sent.at(0), "(00)");
    const std::int32_t* w = IN3_Get_Conf_Info();
    EXPECT_EQ(w, Conf);
    // The reply digits are regrouped into bits. The first two, 0xB and 5, give 0xB >> 2 = 2 and
    // (0xB & 3) * 16 + 5 = 53. The last seven words repeat single fields: the kind id, a 0, the
    // low digits of the groups, and 11 and 22 joined into one number.
    const std::vector<std::int32_t> expected = {
        'M', 2, 3 * 16 + 5, 0x0A,
        2, 3 * 16 + 1, 0,     // group 1 2 3 4: g1, g2*16 + bits 3-2 of g3, bits 1-0 of g3
        6, 7 * 16 + 2, 0,     // group 5 6 7 8
        0xA, 0xB * 16 + 3, 0, // group 9 A B C
        0x11, 0x22, 0x33, 0x44, 0x55, 'F', 1, 2, 3, 'x', 'y',
        0x0A, 0, 3, 4, 8, 0xC, 0x11 * 256 + 0x22};
    EXPECT_EQ(std::vector<std::int32_t>(w, w + 31), expected);
    EXPECT_EQ(Info[0], 0);
}

TEST_F(Configuration, KindDecidesTheTargetKind) {
    // Kinds '1' and 'F' select target kind 0; '2', '3' and '4' select 1.
    for (const char kind : std::string("1F234")) {
        SCOPED_TRACE(kind);
        link.send(configReply(kind));
        EXPECT_EQ(in3_CONF(), '0');
        EXPECT_EQ(Info[0], kind == '1' || kind == 'F' ? 0 : 1);
    }
}

// A refused request must not touch the words already stored. Conf[18] is the kind character of the
// first reply.
TEST_F(Configuration, FailedReplyKeepsTheOldConfiguration) {
    link.send(configReply('F'));
    ASSERT_EQ(in3_CONF(), '0');
    link.send("(C)");
    EXPECT_EQ(in3_CONF(), 'C');
    EXPECT_EQ(Conf[18], 'F');
}

TEST_F(Configuration, KindALooksTheFirmwareUp) {
    // Kind id 0x0A, identifier digit 8 (g3 of the second group), key
    // g2 * 16 + g3 of the first group = 0x34.
    writeInfo("; firmware of the kind-A monitors\n"
              "0A,8,33,WRONG.S\n"
              " 0A , 8 ,\t34 , FIRM A.S ; the right one\n"
              "0A,8,34,SECOND.S\n");
    link.send(configReply('A'));
    EXPECT_EQ(in3_CONF(), '0');
    // The first line differs in the key (33). The second matches once blanks, the tab and the
    // comment are removed, blanks inside the name included. The third has the same key but comes
    // too late.
    EXPECT_EQ(firmwareName(), "FIRMA.S");
    EXPECT_EQ(Info[0], 0);
}

// The first look-up succeeds so that there is a name to clear. A failed look-up must not leave the
// old name in place, whereas a refused reply keeps the old configuration.
TEST_F(Configuration, FailedLookUpClearsTheNameAndFails) {
    writeInfo("0A,8,34,FIRMA.S\n");
    link.send(configReply('A'));
    ASSERT_EQ(in3_CONF(), '0');
    writeInfo("0A,8,35,OTHER.S\n");
    link.send(configReply('A'));
    EXPECT_EQ(in3_CONF(), '{');
    EXPECT_EQ(error(), 16380u);
    EXPECT_EQ(firmwareName(), "");
}

// No file is written here, so opening it fails, and the error text must be the full path that was
// tried.
TEST_F(Configuration, MissingFileNamesThePath) {
    link.send(configReply('A'));
    EXPECT_EQ(in3_CONF(), '{');
    EXPECT_EQ(error(), 16206u);
    EXPECT_EQ(std::string(ERR_GetErrstr(0)), (folder_ / "qelvar.fwi").string());
}

// Separators of either style and ".." are refused. The search does not move on to GOOD.S: the
// first matching entry decides, even when its name is unacceptable.
TEST_F(Configuration, NameWithAPathIsRefused) {
    for (const char* name : {"../evil.S", "sub/FIRM.S", "/etc/passwd", "..", "a\\b.S"}) {
        SCOPED_TRACE(name);
        writeInfo(std::string("0A,8,34,") + name + "\n0A,8,34,GOOD.S\n");
        link.send(configReply('A'));
        EXPECT_EQ(in3_CONF(), '{');
        EXPECT_EQ(firmwareName(), "");
    }
}

TEST(FirmwareInfoLine, EntriesAndNonEntries) {
    struct Case {
        std::string line;
        bool entry;
        std::uint32_t kind, digit, key;
        std::string name;
    };
    // A semicolon or the byte 0xFF ends the line, so three commas must come before it. Blanks are
    // dropped everywhere, an empty name still counts as an entry, and a number that is empty, not
    // hexadecimal or 40 digits long does not. The literal "\xFF" "2,3" is split because the escape
    // would otherwise take in the 2.
    const std::vector<Case> cases = {
        {"0A, 3 ,4F,FIRMA.S ;comment", true, 0xA, 3, 0x4F, "FIRMA.S"},
        {"\t1 2,3,4,  a b\tc", true, 0x12, 3, 4, "abc"},
        {"1,2,3,", true, 1, 2, 3, ""},
        {"1,2,3,NAME\xFFrest", true, 1, 2, 3, "NAME"},
        {"1,2,NAME.S", false, 0, 0, 0, ""},
        {";1,2,3,NAME.S", false, 0, 0, 0, ""},
        {"1,2;,3,NAME.S", false, 0, 0, 0, ""},
        {"1,\xFF" "2,3,NAME.S", false, 0, 0, 0, ""},
        {"1,G,3,NAME.S", false, 0, 0, 0, ""},
        {",2,3,NAME.S", false, 0, 0, 0, ""},
        {std::string(40, '1') + ",2,3,NAME.S", false, 0, 0, 0, ""},
        {"", false, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto entry = parseFirmwareInfoLine(c.line);
        ASSERT_EQ(entry.has_value(), c.entry);
        if (!entry) continue;
        EXPECT_EQ(entry->kindIdentifier, c.kind);
        EXPECT_EQ(entry->identifierDigit, c.digit);
        EXPECT_EQ(entry->key, c.key);
        EXPECT_EQ(entry->name, c.name);
    }
}

// The prefix "1,2,3," has 6 characters, so 249 of the name fit into 255 and TAIL is cut off.
TEST(FirmwareInfoLine, OnlyTheFirst255CharactersOfALineCount) {
    const std::string line = "1,2,3," + std::string(249, 'N') + "TAIL";
    EXPECT_EQ(parseFirmwareInfoLine(line)->name, std::string(249, 'N'));
}

TEST(FirmwareInfoFile, FirstMatchWins) {
    std::istringstream in("1,2,3,FIRST.S\n1,2,3,SECOND.S\n");
    EXPECT_EQ(findFirmwareName(in, 1, 2, 3), "FIRST.S");
    std::istringstream none("1,2,3,FIRST.S\n");
    EXPECT_FALSE(findFirmwareName(none, 1, 2, 4));
}

// The base name ends at its first dot, so qelvar.bin.x becomes qelvar. Dots in folder names are
// left alone.
TEST(FirmwareInfoFile, LiesNextToTheProgramUnderItsBaseName) {
    EXPECT_EQ(firmwareInfoPath("/opt/tools/qelvar"), "/opt/tools/qelvar.fwi");
    EXPECT_EQ(firmwareInfoPath("/opt/tools/qelvar.bin.x"), "/opt/tools/qelvar.fwi");
    EXPECT_EQ(firmwareInfoPath("/opt/my.tools/qelvar"), "/opt/my.tools/qelvar.fwi");
}

// Only kind 'A' takes the looked-up name. An unknown kind returns the base name without a suffix.
TEST(FirmwareFileName, ByKind) {
    EXPECT_EQ(firmwareFileName('1', "MON", "X.S"), "MONL.S");
    EXPECT_EQ(firmwareFileName('2', "MON", "X.S"), "MONH.S");
    EXPECT_EQ(firmwareFileName('3', "MON", "X.S"), "MONU.S");
    EXPECT_EQ(firmwareFileName('4', "MON", "X.S"), "MONU.S");
    EXPECT_EQ(firmwareFileName('F', "MON", "X.S"), "MON.S");
    EXPECT_EQ(firmwareFileName('A', "MON", "X.S"), "X.S");
    EXPECT_EQ(firmwareFileName('Z', "MON", "X.S"), "MON");
}

}  // namespace
}  // namespace qel::core::monitor::test
