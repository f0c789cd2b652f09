/*
 * Runs small programs of file service calls in a macro machine and checks the words they leave in
 * its memory. A test builds a ServiceProgram, run() loads its bytes and executes them, and
 * result() reads back what a given call returned. Each run makes a new machine, so slot numbers
 * start again at 1, while files on disk and the settings in ports_ carry over within a test.
 */
#include "platform/system/temporary_files.h"
#include "support/engine_fixture.h"
#include "support/service_numbers.h"
#include "support/service_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace qel::test::macro {
namespace {

class FileServices : public testing::Test {
protected:
    // The file outside really exists, so a failed open of it shows a refusal and not a missing
    // file.
    FileServices() : folder_("macro_files"), outside_("macro_outside") {
        std::ofstream(outside_.path() / "secret.txt") << "secret\n";
        std::ofstream(folder_.path() / "in.txt") << "first line\nsecond\n";
    }

    std::string in(const std::string& name) const { return (folder_.path() / name).string(); }

    // Runs the calls in a module that lies in the test folder.
    std::unique_ptr<MacroMachine> run(const ServiceProgram& program) {
        ports_.output.clear();
        // The program's bytes are handed over directly; the path matters for its folder, beneath
        // which the opens are expected to succeed.
        auto m = loadMachine(ports_, ModuleBuilder().image(program.code.bytes()).build(), {"t"}, in("prog.p"));
        m->Run(1);
        return m;
    }
    // The index counts calls from 0 in program order. The address comes from the program's code,
    // so it must be the one this machine ran.
    std::uint32_t result(MacroMachine& m, const ServiceProgram& p, std::size_t i) {
        return m.ReadMemory(p.code.address(p.result(i)), 4);
    }

    system::TemporaryFolder folder_;
    system::TemporaryFolder outside_;
    RecordingPorts ports_;
};

TEST_F(FileServices, OpensOnlyRegularFilesBeneathTheRoots) {
    std::filesystem::create_symlink(outside_.path() / "secret.txt", folder_.path() / "link.txt");
    std::filesystem::create_directory_symlink(outside_.path(), folder_.path() / "dir");
    // A plain open of a fifo for reading would wait for a writer, so the call has to turn it down
    // without blocking.
    ASSERT_EQ(::mkfifo(in("fifo").c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string mode;
        bool opens;
    } cases[] = {
        {in("in.txt"), "r", true},
        {in("new.txt"), "w", true},
        {in("new.txt"), "a+", true},
        {in("in.txt"), "rb+", true},
        {in("in.txt"), "r+t", true},
        {in("in.txt"), "rw", false},
        {in("in.txt"), "x", false},
        {in("in.txt"), "", false},
        {in("../") + outside_.path().filename().string() + "/secret.txt", "r", false},
        {(outside_.path() / "secret.txt").string(), "r", false},
        {in("link.txt"), "r", false},
        {in("dir/secret.txt"), "r", false},
        {in("fifo"), "r", false},
        {in("fifo"), "w", false},
        {folder_.path().string(), "r", false},
        {"/dev/zero", "r", false},
    };
    // The order of the cases counts: "w" creates new.txt before "a+" opens it again. The "../"
    // case relies on both temporary folders having the same parent.
    for (const auto& c : cases) {
        ServiceProgram p(INT, kOpen, {c.path, c.mode});
        auto m = run(p);
        EXPECT_EQ(result(*m, p, 0) != 0, c.opens) << c.path << " " << c.mode;
    }
    // The settings may name more roots.
    ports_.settings.fileRoots = {outside_.path().string()};
    ServiceProgram p(INT, kOpen, {(outside_.path() / "secret.txt").string(), std::string("r")});
    auto m = run(p);
    EXPECT_EQ(result(*m, p, 0), 1u);
}

TEST_F(FileServices, HandsOutTheLowestFreeSlot) {
    std::vector<ServiceCallSpec> calls;
    for (int i = 0; i < 6; ++i) calls.push_back({INT, kOpen, {in("in.txt"), std::string("r")}});
    calls.push_back({INT, kClose, {3u}});
    calls.push_back({INT, kOpen, {in("in.txt"), std::string("r")}});
    calls.push_back({INT, kClose, {9u}});
    ServiceProgram p(calls);
    auto m = run(p);
    // Six opens give 1 to 5 and then 0, as five slots are all there are. Closing 3 gives 1, the
    // next open gets 3 back, and closing 9, which is no open slot, gives 0.
    const std::uint32_t expected[] = {1, 2, 3, 4, 5, 0, 1, 3, 0};
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(result(*m, p, i), expected[i]) << i;
}

TEST_F(FileServices, ReadsAndWritesThroughTheSlots) {
    ServiceProgram p({
        {INT, kOpen, {in("out.txt"), std::string("w")}},
        {INT, kPutString, {std::string("abc"), 1u}},
        {INT, kFprintf, {1u, std::string("|%d|\n"), 42u}},
        {INT, kTell, {At{"buffer"}, 1u}},
        {INT, kClose, {1u}},
        {INT, kOpen, {in("out.txt"), std::string("r")}},
        {INT, kGetChar, {1u}},
        {INT, kGetLine, {At{"buffer"}, 4u, 1u}},
        {INT, kGetLine, {At{"buffer"}, 0u, 1u}},
        {INT, kGetChar, {2u}},
    });
    // The formatted write counts 5 characters, "|42|" and the newline. After reopening, one
    // character takes 'a', and a line read of size 4 takes "bc|", leaving room for the terminator.
    // Size 0 reads nothing and gives 0; slot 2 was never opened, so reading it gives -1 as an
    // unsigned word.
    auto m = run(p);
    EXPECT_EQ(result(*m, p, 1), 1u);
    EXPECT_EQ(result(*m, p, 2), 5u);
    EXPECT_EQ(result(*m, p, 6), std::uint32_t('a'));
    EXPECT_EQ(result(*m, p, 7), 1u);
    EXPECT_EQ(m->readText(p.code.address("buffer"), 100), "bc|");
    EXPECT_EQ(result(*m, p, 8), 0u);
    EXPECT_EQ(result(*m, p, 9), 0xFFFFFFFFu);
    std::ifstream file(in("out.txt"));
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "abc|42|\n");
}

TEST_F(FileServices, ClosesFilesWhenTheEngineGoes) {
    ServiceProgram p(INT, kOpen, {in("in.txt"), std::string("r")});
    // Listing the folder opens a descriptor of its own, which is counted every time and so cancels
    // out in the comparisons.
    const auto countOpen = [] {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
        return n;
    };
    const std::size_t before = countOpen();
    {
        // The program never closes its file; the machine's destruction at the end of this block
        // has to.
        auto m = run(p);
        EXPECT_EQ(countOpen(), before + 1);
    }
    EXPECT_EQ(countOpen(), before);
}

}  // namespace
}  // namespace qel::test::macro
