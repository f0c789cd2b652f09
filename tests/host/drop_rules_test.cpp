// Dropped files over real files and a real association file: downloads of
// loadable kinds while stopped, associations, text files to a source window,
// and what opens nothing.
#include "host/frame/drops/drop_rules.h"
#include "platform/system/temporary_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

namespace qel::host::test {
namespace {

class DropRules : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(fef_) << "[log]\nWindowID=41262\n[dump]\nWindowID=42000\nIsText=1\n[none]\nWindowID=0\n";
    }
    std::string text(const std::string& name) {
        const auto path = folder_.path() / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "int main() { return 0; }\n";
        return path.string();
    }
    std::string binary(const std::string& name) {
        const auto path = folder_.path() / name;
        std::ofstream out(path, std::ios::binary);
        // The 0 byte lies past the first read.
        out << std::string(5000, 'a');
        out.put('\0');
        return path.string();
    }

    system::TemporaryFolder folder_{"qelvar-drop-"};
    std::filesystem::path fef_ = folder_.path() / "qelgui.fef";
    DropAssociations associations_{[this] { return fef_; }};
    LoadableExtensions loadable_{{"xvn", "elf", "x"}, {"mot", "hex"}, {"elf", "sym"}};
};

TEST_F(DropRules, ExtensionsComeFromTheLastDotOfTheName) {
    EXPECT_EQ(dropExtension("/work/prog.v2/main.ELF"), "ELF");
    EXPECT_EQ(dropExtension("/work/prog.v2/Makefile"), "");
    EXPECT_EQ(dropExtension("/work/a.tar.gz"), "gz");
    EXPECT_EQ(dropExtension("noext"), "");
    EXPECT_EQ(dropExtension("/work/trailing."), "");
}

TEST_F(DropRules, EachKindOfFileGetsItsAction) {
    using K = DropAction::Kind;
    struct Case {
        const char* name;
        std::string path;
        bool stopped;
        DropAction expected;
    };
    const std::vector<Case> cases{
        {"program", text("prog.xvn"), true, {K::Download, kLoadProgramMode, 0}},
        {"upper-case program", text("PROG.XVN"), true, {K::Download, kLoadProgramMode, 0}},
        // In both the program and the symbol list: a program.
        {"program before symbols", text("prog.elf"), true, {K::Download, kLoadProgramMode, 0}},
        {"memory image", text("image.Hex"), true, {K::Download, kLoadMemoryMode, 0}},
        {"symbols", text("prog.sym"), true, {K::Download, kLoadSymbolsMode, 0}},
        // While running nothing downloads; a text file still opens.
        {"program while running", text("run.xvn"), false, {K::OpenSource, 0, 0}},
        {"association", text("out.log"), true, {K::OpenWindow, 0, 41262}},
        {"association in upper case", text("OUT.LOG"), true, {K::OpenWindow, 0, 41262}},
        {"text-only association with text", text("a.dump"), true, {K::OpenWindow, 0, 42000}},
        // Refused by the association, and binary for a source window too.
        {"text-only association with binary", binary("b.dump"), true, {}},
        {"window id 0", text("c.none"), true, {K::OpenSource, 0, 0}},
        {"text without association", text("main.c"), true, {K::OpenSource, 0, 0}},
        {"dotted folder, no extension", text("v1.2/README"), true, {K::OpenSource, 0, 0}},
        {"binary without association", binary("blob.bin"), true, {}},
        {"folder", [&] {
             std::filesystem::create_directories(folder_.path() / "dir.elf");
             return (folder_.path() / "dir.elf").string();
         }(), false, {}},
        {"missing file", (folder_.path() / "gone.c").string(), true, {}},
        // Reading it would wait for a writer.
        {"FIFO", [&] {
             const auto fifo = folder_.path() / "pipe.dump";
             ::mkfifo(fifo.c_str(), 0600);
             return fifo.string();
         }(), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decideDrop(c.path, c.stopped, loadable_, associations_), c.expected);
    }
}

TEST_F(DropRules, TheAssociationFileIsLookedForAgainWhileMissing) {
    std::filesystem::remove(fef_);
    const std::string log = text("late.log");
    int window = -1;
    EXPECT_EQ(associations_.LookupDropWindow(log.c_str(), &window), 0);
    EXPECT_EQ(window, -1);
    std::ofstream(fef_) << "[log]\nWindowID=41256\n";
    EXPECT_EQ(associations_.LookupDropWindow(log.c_str(), &window), 1);
    EXPECT_EQ(window, 41256);
    // Written even when the association may not be used.
    EXPECT_EQ(associations_.LookupDropWindow(text("x.other").c_str(), &window), 0);
    EXPECT_EQ(window, 0);
}

}  // namespace
}  // namespace qel::host::test
