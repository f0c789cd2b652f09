// The target files the build puts beside the programs, read by the readers
// that read them at start-up, so that a change to a reader cannot leave a
// shipped file that no longer works.
#include "host/frame/app/definition_file.h"
#include "targetgui/settings/link_tables.h"
#include "targetgui/settings/settings_store.h"
#include "targetgui/startup/mcu_file.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

namespace qel::targetgui::test {
namespace {

const std::filesystem::path kBin = QELVAR_BIN_DIR;
const std::string kDefinition = (kBin / "dulosim.def").string();
const std::string kMcu = (kBin / "dulosim.mcu").string();

TEST(ShippedBoardFiles, TheDefinitionFileNamesTheProductAndLibrariesOfThisBuild) {
    ASSERT_TRUE(std::filesystem::is_regular_file(kDefinition));
    EXPECT_EQ(host::productName(kDefinition), "qelvar");
    // The macro engine is optional to the program, but this build has one.
    for (const char* key : {"VQBDLL", "VQBGUI", "PARLEX", "YBEngine"}) {
        const std::string value = fileText(kDefinition, "DLLNAME", key, "", 259);
        const host::LibraryLocation found = host::locateLibrary(key, value, kDefinition, kBin);
        EXPECT_EQ(found.error, "") << key;
        EXPECT_TRUE(std::filesystem::is_regular_file(found.path)) << key << ": " << found.path;
    }
}

TEST(ShippedBoardFiles, TheDefinitionFileOffersTheLinksAndTheMcuDescription) {
    struct Case {
        const char* section;
        const char* key;
        int value;
    };
    for (const Case c : {Case{"GENERAL", "EnableUSB", 1}, Case{"INIT", "USE_EM9300", 1},
                         Case{"GENERAL", "DownloadWithMonitor", 0}})
        EXPECT_EQ(fileInt(kDefinition, c.section, c.key, -1), c.value) << c.section << " " << c.key;
}

TEST(ShippedBoardFiles, TheMcuFileDescribesAnAddressSpaceTheCoreAccepts) {
    const auto words = readMcuWords(kMcu);
    ASSERT_TRUE(words);
    EXPECT_EQ(*words, (std::array<std::uint32_t, 6>{0, 0x3FF, 0x400, 0x2BFF, 0xF80000, 0xFFFFFF}));
    for (std::size_t area = 0; area < 6; area += 2) {
        EXPECT_LE((*words)[area], (*words)[area + 1]) << area;
        EXPECT_LE((*words)[area + 1], 0xFFFFFFu) << "beyond the target's address space";
    }
    EXPECT_EQ(mcuBreakpointCount(kMcu), 8);
    EXPECT_EQ(monitorName(kMcu, kPortUsb), "MONTIVO");
}

}  // namespace
}  // namespace qel::targetgui::test
