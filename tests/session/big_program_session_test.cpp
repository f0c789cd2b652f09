// Programs with one big loadable segment, made by gcc, loaded with `l` over
// qelvarsim: every segment the 16 MB address space holds loads and reads
// back at its start, its middle and its end; one that reaches past the
// address space is refused at once, before anything is sent.
#include "session_process_fixture.h"

#include <gmock/gmock.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace qel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct BigSegment {
    const char* name;
    std::uint32_t address;
    std::uint32_t size;
    bool loads;
};

void PrintTo(const BigSegment& c, std::ostream* os) { *os << c.name; }

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

class BigProgramSession : public SessionProcessTest, public ::testing::WithParamInterface<BigSegment> {
protected:
    // The segment's first, middle and last bytes are 11h, 22h and 33h, the
    // rest zero; the program's own code lies at 010000h.
    void SetUp() override {
        SessionProcessTest::SetUp();
        const BigSegment& segment = GetParam();
        write("big.c", "#define SIZE 0x" + hex(segment.size) +
                           "\n__attribute__((section(\".big\"), used))\n"
                           "const unsigned char big[SIZE] = { [0] = 0x11, [SIZE / 2] = 0x22, [SIZE - 1] = 0x33 };\n"
                           "int main(void) { for (;;) {} }\n");
        const std::string compile = "cd " + quoted(folder()) +
                                    " && gcc -m32 -O0 -ffreestanding -fno-pie -no-pie -nostdlib -static "
                                    "-Wl,-e,main -Wl,-Ttext=0x10000 -Wl,--section-start=.big=0x" +
                                    hex(segment.address) + " -Wl,--build-id=none -Wl,-n big.c -o big.elf 2>/dev/null";
        if (std::system(compile.c_str()) != 0) FAIL() << "gcc -m32 is not usable";
    }
};

TEST_P(BigProgramSession, LoadsAndReadsBackOrIsRefusedAtOnce) {
    const BigSegment& segment = GetParam();
    // A download that goes unanswered fails after 20 s, not the default 120.
    const auto settings = write("elf.ini", "[OTHER]\nOMF=15\nFMT=3\nTimeOutOnDownload=20\n");
    const std::uint32_t middle = segment.address + segment.size / 2;
    const std::uint32_t last = segment.address + segment.size - 1;
    const auto script = write("load.scr", "l big.elf\ndb " + hex(segment.address) + "," + hex(segment.address + 1) +
                                              "\ndb " + hex(middle) + "," + hex(middle + 1) + "\ndb " +
                                              hex(last - 1) + "," + hex(last) + "\n");

    const auto started = std::chrono::steady_clock::now();
    const SessionOutcome out = runSession("--settings " + quoted(settings) + " --script " + quoted(script));
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(out.status, 0) << out.output;
    if (!segment.loads) {
        EXPECT_THAT(out.output, HasSubstr("ERROR 1552")) << out.output;
        EXPECT_THAT(out.output, HasSubstr("2097152 bytes at 0xF00000 reach past the target's last address 0xFFFFFF"))
            << out.output;
        EXPECT_LT(took, std::chrono::seconds(15)) << out.output;
        return;
    }
    EXPECT_THAT(out.output, Not(HasSubstr("ERROR"))) << out.output;
    // A listing line: " ADDRESS:  bytes", the address that of its 16.
    EXPECT_THAT(out.output, HasSubstr(" " + hex(segment.address) + ":  11 00 ")) << out.output;
    EXPECT_THAT(out.output, HasSubstr(" " + hex(middle) + ":  22 00 ")) << out.output;
    const std::size_t endLine = out.output.find(" " + hex(last & ~0xFu) + ":");
    ASSERT_NE(endLine, std::string::npos) << out.output;
    EXPECT_THAT(out.output.substr(endLine, out.output.find('\n', endLine) - endLine), HasSubstr(" 00 33 "))
        << out.output;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BigProgramSession,
    ::testing::Values(BigSegment{"just_below_four_megabytes", 0x100000, 0x3F0000, true},
                      BigSegment{"four_megabytes", 0x100000, 0x400000, true},
                      BigSegment{"six_megabytes", 0x100000, 0x600000, true},
                      BigSegment{"up_to_the_last_address", 0x800000, 0x800000, true},
                      BigSegment{"past_the_last_address", 0xF00000, 0x200000, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qel::test
