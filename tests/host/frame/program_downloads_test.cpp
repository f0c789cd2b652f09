// The downloads the frame starts without a file dialog, over the real core
// and a connected simulator: the automatic download of the remembered
// program, a raw binary file put at an address, and the open-document path
// whose name carries its load kind.
#include "host/frame/download/load_file.h"
#include "host/frame/app/vqb_core_app.h"
#include "tests/support/target_fixture.h"

#include "tests/host/frame/dulo_program_fixture.h"

#include "core/api/err.h"
#include "core/api/load.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qel::host::test {
namespace {

class ProgramDownloads : public qel::test::TargetTest {
protected:
    void SetUp() override {
        TargetTest::SetUp();
        if (IsSkipped()) return;
        const auto built = buildDuloProgram(folder_);
        if (!built) FAIL() << "gcc -m32 is not usable here";
        elf_ = *built;
        // The core is linked into this program, as in the scenario.
        self_ = ::dlopen(nullptr, RTLD_NOW);
        vqbApp().SetModules(self_, nullptr, nullptr, nullptr);
        ASSERT_TRUE(connect({}));
        forgetProgram();
    }
    void TearDown() override {
        vqbApp().SetModules(nullptr, nullptr, nullptr, nullptr);
        vqbApp().SetProfileFile({});
        if (self_) ::dlclose(self_);
        std::filesystem::remove_all(folder_);
        TargetTest::TearDown();
    }
    // The download settings every profile here has, and `other` after them.
    void profile(const std::string& other) {
        const auto file = folder_ / "qelvar.ini";
        std::ofstream(file) << "[OTHER]\nFMT=3\nOMF=15\n" << other;
        vqbApp().SetProfileFile(file);
    }
    // No program, with the empty tables start-up leaves.
    static void forgetProgram() {
        LOAD_Inval();
        ASSERT_EQ(LOAD_Init(), 1);
    }
    static bool programLoaded() {
        std::uint32_t address = 0;
        return LOAD_SymToVal(1, "dulo_sub", &address) == 1 && address == kDuloSub;
    }

    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("qelvar_program_downloads_" + std::to_string(::getpid()));
    std::filesystem::path elf_;
    void* self_ = nullptr;
};

struct AutoLoadCase {
    const char* name;
    // The [OTHER] keys after the download settings; %s is the program.
    std::string keys;
    int force;
    int result;
    bool loaded;
};

TEST_P(ProgramDownloads, AutoLoadRunsWhenAskedOrForced) {
    const std::vector<AutoLoadCase> cases{
        {"off", "AutoLoad=0\nLOADFILE=%s\nLOADMODE=4\n", 0, 1, false},
        {"forced while off", "AutoLoad=0\nLOADFILE=%s\nLOADMODE=4\n", 1, 1, true},
        {"on", "AutoLoad=1\nLOADFILE=%s\nLOADMODE=4\n", 0, 1, true},
        {"no file remembered", "AutoLoad=1\nLOADMODE=4\n", 1, 1, false},
        {"remembered file gone", "AutoLoad=1\nLOADFILE=%s.gone\nLOADMODE=4\n", 0, 0, false},
    };
    for (const AutoLoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        forgetProgram();
        std::string keys = c.keys;
        if (const auto at = keys.find("%s"); at != std::string::npos) keys.replace(at, 2, elf_.string());
        profile(keys);
        ERR_SetErrID(0);
        EXPECT_EQ(Utility::AutoLoad(c.force) != 0, c.result != 0);
        EXPECT_EQ(programLoaded(), c.loaded);
        // A failed download leaves the reason for whoever shows it.
        if (c.result == 0) {
            EXPECT_NE(ERR_GetErrID(), 0u);
        }
    }
    // The code went into target memory where the symbols say.
    forgetProgram();
    profile("AutoLoad=1\nLOADFILE=" + elf_.string() + "\nLOADMODE=4\n");
    ASSERT_NE(Utility::AutoLoad(0), 0);
    EXPECT_EQ(peek(kDuloMain + 16, 4), (std::vector<std::uint8_t>{0xCD, 0x30, 0x00, 0x01}));
}

TEST_P(ProgramDownloads, ABinaryFileGoesToItsAddressAsItStands) {
    profile("");
    const std::vector<std::uint8_t> bytes{0xDE, 0xAD, 0x00, 0xBE, 0xEF, 0x01, 0x02};
    const auto file = folder_ / "image.bin";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    poke(0x3000, std::vector<std::uint8_t>(bytes.size(), 0x55));
    ASSERT_NE(Utility::LoadBinaryFile(file.c_str(), 0x3000), 0) << ERR_GetErrID();
    EXPECT_EQ(peek(0x3000, static_cast<std::uint32_t>(bytes.size())), bytes);
    // Raw bytes carry no symbols: the tables stay as they were.
    EXPECT_FALSE(programLoaded());
    ERR_SetErrID(0);
    EXPECT_EQ(Utility::LoadBinaryFile((folder_ / "none.bin").c_str(), 0x3000), 0);
    EXPECT_NE(ERR_GetErrID(), 0u);
}

TEST_P(ProgramDownloads, TheOpenDocumentPathDownloadsWithTheKindItNames) {
    profile("");
    CVqbDoc* document = vqbApp().GetDocument();
    ASSERT_NE(document, nullptr);
    // Not of the form: nothing is downloaded, the document still answers.
    for (const std::string& name : {elf_.string(), elf_.string() + "|x", std::string("|4")}) {
        EXPECT_EQ(vqbApp().OpenDocumentFile(name.c_str()), document) << name;
        EXPECT_FALSE(programLoaded()) << name;
    }
    EXPECT_EQ(vqbApp().OpenDocumentFile(nullptr), document);
    EXPECT_EQ(vqbApp().OpenDocumentFile((elf_.string() + "|4").c_str()), document);
    EXPECT_TRUE(programLoaded());
}

INSTANTIATE_TEST_SUITE_P(Links, ProgramDownloads, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

TEST(DocumentName, PathSeparatorAndKindDigit) {
    using qel::host::DocumentName;
    using qel::host::parseDocumentName;
    EXPECT_EQ(parseDocumentName("/work/prog.elf|4"), (DocumentName{"/work/prog.elf", 4}));
    // Any one character separates; the path may itself end in a digit.
    EXPECT_EQ(parseDocumentName("/work/prog2 5"), (DocumentName{"/work/prog2", 5}));
    EXPECT_EQ(parseDocumentName("a|0"), (DocumentName{"a", 0}));
    EXPECT_EQ(parseDocumentName("|4"), std::nullopt);
    EXPECT_EQ(parseDocumentName("/work/prog.elf|x"), std::nullopt);
    EXPECT_EQ(parseDocumentName(""), std::nullopt);
    EXPECT_EQ(parseDocumentName(nullptr), std::nullopt);
    // Too long to be a file's path: refused whole, never cut.
    const std::string longest(PATH_MAX - 1, 'p');
    EXPECT_EQ(parseDocumentName((longest + "|4").c_str()), (DocumentName{longest, 4}));
    EXPECT_EQ(parseDocumentName((longest + "p|4").c_str()), std::nullopt);
}

}  // namespace
}  // namespace qel::host::test
