// The MCU file: its six words, its breakpoint count and the monitor's name.
#include "settings_fixture.h"
#include "targetgui/settings/link_tables.h"
#include "targetgui/startup/mcu_file.h"

#include <sys/stat.h>

namespace qel::targetgui::test {
namespace {

using Words = std::array<std::uint32_t, 6>;

class McuFileTest : public SettingsTest {};

// The words are read as hexadecimal, with or without 0x and with leading blanks allowed. The
// breakpoint count comes from its own section and is decimal, so both readers can work on the same
// file independently.
TEST_F(McuFileTest, SixLinesAreTheSixWords) {
    const auto path = writeFile("a.mcu", "0\n3FF\n400\n0x2BFF\n  F80000\nFFFFFF\n[BreakPoint]\nCount=8\n");
    EXPECT_EQ(readMcuWords(path.string()), (Words{0, 0x3FF, 0x400, 0x2BFF, 0xF80000, 0xFFFFFF}));
    EXPECT_EQ(mcuBreakpointCount(path.string()), 8);
}

TEST_F(McuFileTest, MissingLinesAreAllOnes) {
    const auto path = writeFile("b.mcu", "0\n3FF\n400\n2BFF\n");
    EXPECT_EQ(readMcuWords(path.string()), (Words{0, 0x3FF, 0x400, 0x2BFF, kMissingMcuWord, kMissingMcuWord}));
    const auto empty = writeFile("e.mcu", "");
    EXPECT_EQ(readMcuWords(empty.string()), (Words{kMissingMcuWord, kMissingMcuWord, kMissingMcuWord,
                                                   kMissingMcuWord, kMissingMcuWord, kMissingMcuWord}));
}

TEST_F(McuFileTest, ALongLineIsReadAsTwoAndALineWithoutDigitsIsZero) {
    // 254 characters of the first piece are digits; the rest of the line is
    // read as the second word.
    const std::string longLine = std::string(250, '0') + "1234" + "ABC" + std::string(43, ' ');
    const auto path = writeFile("c.mcu", longLine + "\nnone\n10\n20\n");
    // The long line has 300 characters: 250 zeros and 1234 make the first piece, ABC and 43 blanks
    // the second, giving 0x1234 and 0xABC. It uses up two words, so 20 becomes the fifth and only
    // the sixth is missing. The line "none" gives 0, not the missing mark.
    EXPECT_EQ(readMcuWords(path.string()), (Words{0x1234, 0xABC, 0, 0x10, 0x20, kMissingMcuWord}));
}

TEST_F(McuFileTest, AFileThatCannotBeOpenedGivesNothing) {
    EXPECT_FALSE(readMcuWords((folder_.path() / "missing.mcu").string()));
    // A FIFO would hold the reader up until someone wrote to it.
    const auto fifo = folder_.path() / "fifo.mcu";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(readMcuWords(fifo.string()));
    // 4 is the count given when the file cannot be read, whether it is absent or not a regular
    // file.
    EXPECT_EQ(mcuBreakpointCount(fifo.string()), 4);
    EXPECT_EQ(mcuBreakpointCount((folder_.path() / "missing.mcu").string()), 4);
}

TEST_F(McuFileTest, BreakpointCountsAreReadAsStored) {
    // The core clamps them to 0..64.
    EXPECT_EQ(mcuBreakpointCount(writeFile("h.mcu", "[BreakPoint]\nCount=100\n").string()), 100);
    EXPECT_EQ(mcuBreakpointCount(writeFile("n.mcu", "[BreakPoint]\nCount=-1\n").string()), -1);
}

// The other links get MONTIVO even when the file names a monitor. For USB the name has to be a
// bare file name: one with a slash, or "." or "..", falls back to MONTIVO just as an absent name
// does.
TEST_F(McuFileTest, OnlyUsbTakesTheMonitorNameOfTheFile) {
    const std::string path = writeFile("u.mcu", "0\n[Monitor]\nName=MONUSB\n").string();
    for (std::int32_t kind : {kPortLan, kPortSerial, kPortParallel, kPortLptEpp}) {
        EXPECT_EQ(monitorName(path, kind), "MONTIVO") << kind;
    }
    EXPECT_EQ(monitorName(path, kPortUsb), "MONUSB");
    EXPECT_EQ(monitorName(writeFile("d.mcu", "0\n").string(), kPortUsb), "MONTIVO");
    for (const char* name : {"../evil", "/abs/mon", ".", "..", "sub/mon"}) {
        const std::string file = writeFile("x.mcu", std::string("[Monitor]\nName=") + name + "\n").string();
        EXPECT_EQ(monitorName(file, kPortUsb), "MONTIVO") << name;
    }
}

}  // namespace
}  // namespace qel::targetgui::test
