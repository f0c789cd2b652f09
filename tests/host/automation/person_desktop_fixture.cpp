/*
 * Builds the example program, starts the simulator and then the desktop on one settings folder,
 * and gives tests ways to compare the target's memory with what was built. SetUp has to run first,
 * and the flags it reads have to be set before it. bigProgram fills block_ and links the same
 * bytes into an ELF file; once a test has had that file loaded, blockOnTarget reads the bytes back
 * through a client, while blockBytes serves them from block_ as the expected side.
 */
#include "tests/host/automation/person_desktop_fixture.h"

#include "platform/settings/private_profile.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>

namespace qel::host::automation::test {

using namespace std::chrono_literals;

namespace {

// The block of 5242880 bytes takes 81 reads of this size: 80 full ones and a last one of 80 bytes.
constexpr int kReadPiece = 65535;

}  // namespace

void PersonDesktopTest::SetUp() {
    ProcessTest::SetUp();
    init_ = folder_.path() / "init";
    std::filesystem::create_directories(init_);
    program_ = folder_.path() / "first_program.elf";
    const std::string build = "'" QELVAR_SOURCE_DIR "/examples/build_first_program.sh' '" + program_.string() +
                              "' 2>/dev/null";
    // FAIL returns from SetUp here, so neither the simulator nor the desktop is started and
    // desktop_ stays -1.
    if (std::system(build.c_str()) != 0) FAIL() << "gcc -m32 is not usable here";
    sim_ = startSimulatorFor(init_);
    if (!sim_) return;
    settings::PrivateProfile profile(init_ / "vq_dove.ini");
    profile.putStrings("OTHER", {{"FMT", "3"}, {"OMF", "15"}, {"LOADMODE", "4"}, {"AutoLoad", "0"}});
    if (linkTimeOut_ > 0) profile.putStrings("OTHER", {{"TIMEOUT", std::to_string(linkTimeOut_)}});
    // A person's desktop: its download shows a progress box that lets
    // events through. It does not end with its last client; the fixture
    // ends it.
    std::vector<std::string> argv{program("qelvar"), "-INITDIR=" + init_.string()};
    if (forAutomation_) argv.push_back("-Automation");
    desktop_ = spawn(argv);
}

std::filesystem::path PersonDesktopTest::bigProgram() {
    const auto folder = folder_.path() / "big";
    std::filesystem::create_directories(folder);
    block_.resize(kBlockSize);
    std::mt19937 random(20261216);
    // The generator's fixed seed gives the same bytes on every run, so a mismatch can be
    // reproduced.
    for (auto& byte : block_) byte = char(random() & 0xFF);
    std::ofstream(folder / "block.bin", std::ios::binary).write(block_.data(), std::streamsize(block_.size()));
    // The .block address in the link command has to equal kBlockAddress, since blockOnTarget reads
    // from there.
    const std::string build =
        "cd '" + folder.string() +
        "' && objcopy -I binary -O elf32-i386 -B i386 --rename-section .data=.block,alloc,load,contents "
        "block.bin block.o && gcc -m32 -O0 -gdwarf-2 -gstrict-dwarf -fno-pie -no-pie "
        "-fno-asynchronous-unwind-tables -ffreestanding -nostdlib -static -Wl,-e,main -Wl,-Ttext=0x10000 "
        "-Wl,-Tbss=0x400 -Wl,--section-start=.startup=0x18000 -Wl,--section-start=.vector=0xFFFFFC "
        "-Wl,--section-start=.block=0x100000 -Wl,--build-id=none -Wl,-n '" QELVAR_SOURCE_DIR
        "/examples/first_program.c' block.o -o big.elf 2>/dev/null";
    if (std::system(build.c_str()) != 0) return {};
    return folder / "big.elf";
}

std::string PersonDesktopTest::blockOnTarget(SocketClient& client) {
    std::string bytes;
    for (std::size_t at = 0; at < kBlockSize; at += kReadPiece) {
        const int count = int(std::min<std::size_t>(kReadPiece, kBlockSize - at));
        const QJsonObject reply = client.call("Get_Mem_Array", {int(kBlockAddress + at), count, 1}, 30s);
        const QJsonArray values = reply.value("out").toObject().value("values").toArray();
        // A failed or short reply ends the reading with the bytes gathered so far, so a caller
        // sees a string shorter than kBlockSize.
        if (ret(reply) != 1 || values.size() != count) return bytes;
        for (const auto& value : values) bytes.push_back(char(value.toInt()));
    }
    return bytes;
}

QJsonArray PersonDesktopTest::blockBytes(std::size_t offset, int count) const {
    QJsonArray bytes;
    for (int i = 0; i < count && offset + std::size_t(i) < block_.size(); ++i) {
        // Going through uint8_t keeps a byte of 0xFF at 255; a signed char would give -1.
        bytes.append(int(std::uint8_t(block_[offset + std::size_t(i)])));
    }
    return bytes;
}

void PersonDesktopTest::expectTheProgramKnown(SocketClient& client) {
    const QJsonObject counter = client.call("SymToVal", {1, "counter"}, 10s);
    EXPECT_EQ(counter.value("hr").toInt(-1), 0) << "counter is not known";
    EXPECT_NE(counter.value("out").toObject().value("value").toInt(0), 0) << "counter is not known";
    const QJsonObject line = client.call("LineToAddr", {"first_program.c", 26}, 10s);
    EXPECT_EQ(line.value("hr").toInt(-1), 0) << "line 26 has no address";
}

}  // namespace qel::host::automation::test
