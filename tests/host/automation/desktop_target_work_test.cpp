// A person's desktop (offscreen) over qelvarsim, and clients whose calls
// arrive while another client's load is under way: the load's progress box
// pumps events between its pieces, so they are read then. None of them may talk
// to the target inside the load: each waits until the load has returned, or
// is refused, and never takes the load's replies. The load completes, the
// program is there, and every answer is right.
#include "tests/host/automation/automation_process_fixture.h"
#include "tests/support/desktop_start_files.h"

#include <QJsonArray>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

namespace qel::host::automation::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kBlockAddress = 0x100000;
constexpr std::size_t kBlockSize = std::size_t(5) << 20;
constexpr int kReadPiece = 65535;

int ret(const QJsonObject& reply) { return reply.value("out").toObject().value("ret").toInt(-1); }

class DesktopTargetWorkTest : public ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        init_ = folder_.path() / "init";
        std::filesystem::create_directories(init_);
        program_ = folder_.path() / "first_program.elf";
        const std::string build = "'" QELVAR_SOURCE_DIR "/examples/build_first_program.sh' '" + program_.string() +
                                  "' 2>/dev/null";
        if (std::system(build.c_str()) != 0) GTEST_SKIP() << "gcc -m32 is not usable here";
        sim_ = startSimulatorFor(init_);
        if (!sim_) return;
        settings::PrivateProfile profile(init_ / "vq_dove.ini");
        profile.putStrings("OTHER", {{"FMT", "3"}, {"OMF", "15"}, {"LOADMODE", "4"}, {"AutoLoad", "0"}});
        // A person's desktop: its download shows a progress box that lets
        // events through. It does not end with its last client; the fixture
        // ends it.
        spawn({program("qelvar"), "-INITDIR=" + init_.string()});
    }

    // The example program with a block of 5 MiB of bytes that are no
    // pattern at kBlockAddress: a download of seconds. Empty when the tools
    // cannot build it.
    std::filesystem::path bigProgram() {
        const auto folder = folder_.path() / "big";
        std::filesystem::create_directories(folder);
        block_.resize(kBlockSize);
        std::mt19937 random(20261216);
        for (auto& byte : block_) byte = char(random() & 0xFF);
        std::ofstream(folder / "block.bin", std::ios::binary).write(block_.data(), std::streamsize(block_.size()));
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

    // The target's bytes of the block as `client` reads them, in pieces.
    std::string blockOnTarget(SocketClient& client) {
        std::string bytes;
        for (std::size_t at = 0; at < kBlockSize; at += kReadPiece) {
            const int count = int(std::min<std::size_t>(kReadPiece, kBlockSize - at));
            const QJsonObject reply = client.call("Get_Mem_Array", {int(kBlockAddress + at), count, 1}, 30s);
            const QJsonArray values = reply.value("out").toObject().value("values").toArray();
            if (ret(reply) != 1 || values.size() != count) return bytes;
            for (const auto& value : values) bytes.push_back(char(value.toInt()));
        }
        return bytes;
    }

    // The program's symbols and lines are there: `counter` has an address,
    // and line 26 of its source has one.
    static void expectTheProgramKnown(SocketClient& client) {
        const QJsonObject counter = client.call("SymToVal", {1, "counter"}, 10s);
        EXPECT_EQ(counter.value("hr").toInt(-1), 0) << "counter is not known";
        EXPECT_NE(counter.value("out").toObject().value("value").toInt(0), 0) << "counter is not known";
        const QJsonObject line = client.call("LineToAddr", {"first_program.c", 26}, 10s);
        EXPECT_EQ(line.value("hr").toInt(-1), 0) << "line 26 has no address";
    }

    std::filesystem::path init_;
    std::filesystem::path program_;
    std::string block_;
    std::optional<qel::test::SimProcess> sim_;
};

// Two clients load the example program at the same moment: one loads it,
// the other is refused or loads it after; either way no success comes
// without the program, and the program is known afterwards.
TEST_F(DesktopTargetWorkTest, TwoLoadsAtOnceLoadTheProgramOnceOrOneAfterTheOther) {
    SocketClient first(socket_, 30s);
    SocketClient second(socket_);
    SocketClient checker(socket_);
    ASSERT_TRUE(first.connected() && second.connected() && checker.connected()) << lastErr();
    const QJsonArray load{QString::fromStdString(program_.string()), 4};
    const int one = first.send("LoadFile", load);
    const int two = second.send("LoadFile", load);
    const QJsonObject firstReply = first.reply(one, 120s);
    const QJsonObject secondReply = second.reply(two, 120s);
    ASSERT_FALSE(firstReply.isEmpty()) << "the first load never answered " << lastErr();
    ASSERT_FALSE(secondReply.isEmpty()) << "the second load never answered " << lastErr();
    EXPECT_EQ(ret(firstReply) == 1 || ret(secondReply) == 1, true)
        << "neither load succeeded: " << ret(firstReply) << ", " << ret(secondReply) << " " << lastErr();
    expectTheProgramKnown(checker);
    // The link is in step after them.
    EXPECT_EQ(checker.call("Get_PC", {}, 10s).value("hr").toInt(-1), 0);
}

// One client loads 5 MiB while another reads memory and asks the PC, one
// call after another for as long as the load runs: each call waits until
// the load has returned and is then answered, a read with the block's
// bytes; the load succeeds and the target holds the file's bytes.
TEST_F(DesktopTargetWorkTest, ReadsDuringAnotherClientsLoadAreAnsweredAfterItAndTheLoadIsWhole) {
    const auto big = bigProgram();
    if (big.empty()) GTEST_SKIP() << "objcopy or gcc -m32 is not usable here";
    SocketClient loader(socket_, 30s);
    SocketClient reader(socket_);
    ASSERT_TRUE(loader.connected() && reader.connected()) << lastErr();
    QJsonArray head;
    for (int i = 0; i < 16; ++i) head.append(int(std::uint8_t(block_[std::size_t(i)])));
    const int load = loader.send("LoadFile", {QString::fromStdString(big.string()), 4});
    ASSERT_TRUE(takenWithin(loader, 10s));
    QJsonObject loaded;
    int reads = 0;
    int wrong = 0;
    for (const auto limit = Clock::now() + 300s; loaded.isEmpty() && Clock::now() < limit;) {
        const bool pc = reads % 2 == 1;
        const QJsonObject reply = pc ? reader.call("Get_PC", {}, 300s)
                                     : reader.call("Get_Mem_Array", {int(kBlockAddress), 16, 1}, 300s);
        ++reads;
        ASSERT_FALSE(reply.isEmpty()) << "call " << reads << " unanswered " << lastErr();
        loaded = loader.reply(load, 50ms);
        // A read answered inside the load, or refused, shows something else.
        const bool right = pc ? reply.value("hr").toInt(-1) == 0
                              : ret(reply) == 1 && reply.value("out").toObject().value("values").toArray() == head;
        if (!right) ++wrong;
    }
    if (loaded.isEmpty()) loaded = loader.reply(load, 300s);
    ASSERT_FALSE(loaded.isEmpty()) << "the load never answered " << lastErr();
    EXPECT_EQ(ret(loaded), 1) << "the load failed " << lastErr();
    EXPECT_EQ(wrong, 0) << "calls refused or answered inside the load, of " << reads;
    EXPECT_TRUE(blockOnTarget(reader) == block_) << "the target's memory differs from the program's block";
    expectTheProgramKnown(reader);
}

}  // namespace
}  // namespace qel::host::automation::test
