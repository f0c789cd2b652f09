// The target files the build puts beside the programs, read by the readers
// that read them at start-up, so that a change to a reader cannot leave a
// shipped file that no longer works.
#include "host/frame/app/definition_file.h"
#include "targetgui/settings/link_tables.h"
#include "targetgui/settings/settings_store.h"
#include "targetgui/startup/mcu_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qel::targetgui::test {
namespace {

// The names a shared library exports, as nm lists its dynamic symbols:
// read from the file, so nothing of the library runs in this program.
std::set<std::string> exportedNames(const std::filesystem::path& library) {
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + library.string() + "' 2>/dev/null";
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe.get())) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (const auto space = text.rfind(' '); space != std::string::npos) names.insert(text.substr(space + 1));
    }
    return names;
}

// The names a shared library needs that nothing it loads defines, as the
// dynamic loader's trace reports them (`ldd -r` relocates without running
// any of the library's code). A library with such a name would not load.
std::vector<std::string> unresolvedNames(const std::filesystem::path& library) {
    std::vector<std::string> names;
    const std::string command = "ldd -r '" + library.string() + "' 2>&1";
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return {"(ldd could not be run)"};
    char line[1024];
    while (std::fgets(line, sizeof line, pipe.get())) {
        const std::string text(line);
        if (text.find("undefined symbol") != std::string::npos) names.push_back(text);
    }
    return names;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line;
    return all;
}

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
        const std::vector<std::string> unresolved = unresolvedNames(found.path);
        EXPECT_TRUE(unresolved.empty()) << key << ": " << joined(unresolved);
    }
}

// Each add-in window the definition lists is a library of this build that
// exports the four entry points its section names, with an id and a place
// in the "&Add-In Windows" popup.
TEST(ShippedBoardFiles, TheDefinitionFilesAddInWindowsAreLibrariesOfThisBuild) {
    const int count = fileInt(kDefinition, "GENERAL", "WindowCount", 0);
    EXPECT_EQ(count, 8);
    for (int i = 0; i < count; ++i) {
        const std::string section = "Window" + std::to_string(i);
        SCOPED_TRACE(section);
        EXPECT_GT(fileInt(kDefinition, section.c_str(), "ID", -1), 0);
        EXPECT_EQ(fileInt(kDefinition, section.c_str(), "Append", 0), 1);
        EXPECT_NE(fileText(kDefinition, section.c_str(), "Title", "", 1023), "");
        const host::LibraryLocation found = host::locateLibrary(
            "Module", fileText(kDefinition, section.c_str(), "Module", "", 1023), kDefinition, kBin);
        ASSERT_EQ(found.error, "");
        const std::vector<std::string> unresolved = unresolvedNames(found.path);
        EXPECT_TRUE(unresolved.empty()) << found.path << ": " << joined(unresolved);
        const std::set<std::string> exported = exportedNames(found.path);
        for (const char* key : {"Initialize", "Create", "IsEnableToOpen", "GetOptionMenuID"}) {
            const std::string name = fileText(kDefinition, section.c_str(), key, "", 1023);
            EXPECT_TRUE(exported.count(name)) << key << " " << name << " in " << found.path;
        }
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
