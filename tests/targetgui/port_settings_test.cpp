// The stored link settings turned into the port kind, text and number the
// core connects with.
#include "settings_fixture.h"
#include "targetgui/settings/port_settings.h"

namespace qel::targetgui::test {
namespace {

// One set of PARLEX keys and what must come of it. The text is the device, IP address or serial
// number, and stays empty for the parallel and LPT links.
struct PortCase {
    const char* name;
    std::map<std::string, std::string> parlex;
    std::int32_t kind;
    std::string text;
    std::uint32_t number;
    // The number in decimal for most links, but for serial the speed character itself: '1' is 49
    // as a number and still gives "1", and 'G' gives "G".
    std::string argument;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes.
void PrintTo(const PortCase& c, std::ostream* out) { *out << c.name; }

class PortSettingsTest : public SettingsTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(PortSettingsTest, GivesKindTextAndNumber) {
    const PortCase& c = GetParam();
    // Keys a case leaves out are not written, which is how the defaults are reached: with no key
    // at all the kind is 286 and the number 0x100.
    for (const auto& [name, value] : c.parlex) write("PARLEX", name, value);
    const PortSettings settings = ReadPortSettings();
    EXPECT_EQ(settings.kind, c.kind);
    EXPECT_EQ(settings.text, c.text);
    EXPECT_EQ(settings.number, c.number);
    EXPECT_EQ(portNumberArgument(settings), c.argument);
}

// One character more than the 255 a port text keeps, so the cut takes exactly the last x.
const std::string kLongDevice = "/dev/" + std::string(251, 'x');  // 256 characters

// Addresses and the LAN port are read as hexadecimal and passed on in decimal, so 1F90 becomes
// 8080 and 278h becomes 632. A serial port without a name is built from the index plus one, PORT 2
// giving COM3. Speeds out of range, such as 6 or -1, give '0', while an absent speed gives '4'.
// The case names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Links, PortSettingsTest,
    ::testing::Values(
        PortCase{"NothingStoredIsTheParallelCard", {}, 286, "", 0x100, "256"},
        PortCase{"Pc9801ParallelDefaultAddress", {{"PC9801PARA", "1"}}, 287, "", 0xFFD0, "65488"},
        PortCase{"ParallelAddressIsHex", {{"IOADDR", "0x2a0"}}, 286, "", 0x2A0, "672"},
        PortCase{"UnknownLinkIsSerial", {{"IF", "7"}, {"BAUDRATE", "1"}}, 284, "COM1", '1', "1"},
        PortCase{"LptEppTypeOutOfRangeIsEpp", {{"IF", "3"}, {"EPPTYPE", "9"}}, 289, "", 0x378, "888"},
        PortCase{"LptNibble", {{"IF", "3"}, {"EPPTYPE", "4"}}, 292, "", 0x378, "888"},
        PortCase{"LptAddressWithH", {{"IF", "3"}, {"EPPIOADDR", "278h"}}, 288, "", 0x278, "632"},
        PortCase{"LptEmptyAddress", {{"IF", "3"}, {"EPPIOADDR", ""}}, 288, "", 0x378, "888"},
        PortCase{"LanPortIsHex", {{"IF", "2"}, {"IPADDR", "127.0.0.1"}, {"LANPORT", "1F90"}}, 282, "127.0.0.1", 8080,
                 "8080"},
        PortCase{"UsbSerialNumber", {{"IF", "4"}, {"SERIALNO", "A123"}}, 299, "A123", 1, "1"},
        PortCase{"SerialDevicePath", {{"IF", "1"}, {"PortName", "/dev/ttyUSB0"}, {"BAUDRATE", "5"}}, 284,
                 "/dev/ttyUSB0", 'G', "G"},
        PortCase{"SerialNoNameUsesIndex", {{"IF", "1"}, {"PORT", "2"}, {"BAUDRATE", "6"}}, 284, "COM3", '0', "0"},
        PortCase{"SerialEmptyNameUsesIndex", {{"IF", "1"}, {"PortName", ""}, {"PORT", "1"}, {"BAUDRATE", "0"}}, 284,
                 "COM2", '0', "0"},
        // A stored name is the port, whatever the index says; the link opens
        // or refuses it, and never another port in its place.
        PortCase{"SerialDesktopNameBeforeIndex", {{"IF", "1"}, {"PortName", "COM5"}, {"PORT", "1"}}, 284, "COM5",
                 '4', "4"},
        PortCase{"SerialMistypedNameStays", {{"IF", "1"}, {"PortName", "ttyUSB0"}, {"PORT", "1"}}, 284, "ttyUSB0",
                 '4', "4"},
        PortCase{"SerialPathOutsideDevStays", {{"IF", "1"}, {"PortName", "/home/board"}}, 284, "/home/board", '4',
                 "4"},
        PortCase{"SerialClimbingPathStays", {{"IF", "1"}, {"PortName", "/dev/../etc/passwd"}}, 284,
                 "/dev/../etc/passwd", '4', "4"},
        PortCase{"SerialTooLongNameIsCut", {{"IF", "1"}, {"PortName", kLongDevice}, {"PORT", "1"}}, 284,
                 kLongDevice.substr(0, 255), '4', "4"},
        // Absent, the speed is the one the sheet shows: 38400.
        PortCase{"SerialNoSpeedIs38400", {{"IF", "1"}, {"PortName", "/dev/ttyS0"}}, 284, "/dev/ttyS0", '4', "4"},
        PortCase{"SerialSpeed9600", {{"IF", "1"}, {"BAUDRATE", "0"}}, 284, "COM1", '0', "0"},
        PortCase{"SerialSpeed38400", {{"IF", "1"}, {"BAUDRATE", "2"}}, 284, "COM1", '4', "4"},
        PortCase{"SerialNegativeSpeedIs9600", {{"IF", "1"}, {"BAUDRATE", "-1"}}, 284, "COM1", '0', "0"},
        PortCase{"SerialLastIndex", {{"IF", "1"}, {"PORT", "255"}}, 284, "COM256", '4', "4"},
        // An index no machine has (2^31-1 would overflow the number) is the first port.
        PortCase{"SerialIndexPastAnyPortIsTheFirst", {{"IF", "1"}, {"PORT", "2147483647"}}, 284, "COM1", '4', "4"},
        PortCase{"SerialNegativeIndexIsTheFirst", {{"IF", "1"}, {"PORT", "-1"}}, 284, "COM1", '4', "4"}),
    [](const auto& info) { return std::string(info.param.name); });

// Leading blanks and 0x are skipped and reading stops at the first character that is not a
// hexadecimal digit, so "3ff zz" is 0x3FF. Text without digits gives 0, which a caller cannot tell
// from a written 0.
TEST(HexPrefixTest, ReadsLikeTheTextToNumberConversion) {
    EXPECT_EQ(hexPrefixValue("  0xF80000\n"), 0xF80000u);
    EXPECT_EQ(hexPrefixValue("3ff zz"), 0x3FFu);
    EXPECT_EQ(hexPrefixValue("zz"), 0u);
    EXPECT_EQ(hexPrefixValue(""), 0u);
}

}  // namespace
}  // namespace qel::targetgui::test
