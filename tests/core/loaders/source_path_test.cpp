// Where the source of a loaded line is found: programs built by gcc from
// another folder than the program file's, the file named whole, relative to
// the compilation folder, or found again in the search path after it moved.
// The name the line tables give is resolved as the source windows resolve
// it.
#include "core/api/load.h"
#include "core/api/srcinfo.h"
#include "core/target/error_state.h"
#include "pipeline_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qel::core::loaders {
namespace {

using test::kSectionsCrossType;

struct SourcePathCase {
    const char* name;
    // How gcc is given the source ("whole": its full path) from the folder
    // "work"; the source itself is "work/src/prog.c".
    bool whole;
    // The source moves to "moved/" after the build and the search path
    // names that folder.
    bool moved;
    // A file of the same name lies in the search path and must not win.
    bool decoyInSearchPath;
    // Where the source is found, under the test's folder.
    const char* found;
};

void PrintTo(const SourcePathCase& c, std::ostream* out) { *out << c.name; }

class SourcePathTest : public test::PipelineTest, public ::testing::WithParamInterface<SourcePathCase> {};

TEST_P(SourcePathTest, TheLinesSourceIsFoundBeforeTheSearchPath) {
    const SourcePathCase& c = GetParam();
    const std::filesystem::path root = folder_.path("");
    std::filesystem::create_directories(root / "work" / "src");
    std::filesystem::create_directories(root / "out");
    std::filesystem::create_directories(root / "decoy");
    test::writeText((root / "work/src/prog.c").string(), "int counter;\nint main(void) {\n    return counter;\n}\n");
    test::writeText((root / "decoy/prog.c").string(), "a file of the same name\n");
    const std::string source = c.whole ? (root / "work/src/prog.c").string() : "src/prog.c";
    const std::string elf = (root / "out/prog.elf").string();
    if (!test::run("cd '" + (root / "work").string() +
                   "' && gcc -m32 -O0 -gdwarf-2 -gstrict-dwarf -nostdlib -static -Wl,-Ttext=0x10000 "
                   "-Wl,--build-id=none '" + source + "' -o '" + elf + "' 2>/dev/null"))
        FAIL() << "gcc -m32 is not usable here";
    if (c.moved) {
        std::filesystem::create_directories(root / "moved");
        std::filesystem::rename(root / "work/src/prog.c", root / "moved/prog.c");
    }
    std::string search = (root / "nothing").string();
    if (c.decoyInSearchPath) search += ";" + (root / "decoy").string();
    if (c.moved) search += ";" + (root / "moved").string();

    // The load takes the search path it is given.
    ASSERT_EQ(LOAD_File(elf.c_str(), search.c_str(), 4, 3, kSectionsCrossType, nullptr, 0, "", "Qelvar"), 1)
        << errorState().error() << " " << errorState().text(0);
    SRCINFO_TimeStamp_SetLoadFileInfo(elf.c_str(), 0, -1);
    std::uint32_t mainAddress = 0;
    ASSERT_EQ(LOAD_SymToVal(0, "main", &mainAddress), 1);
    std::uint16_t line = 0;
    const char* file = nullptr;
    ASSERT_EQ(LOAD_AddrToLine(mainAddress, &line, &file), 1);
    ASSERT_NE(file, nullptr);
    const std::string name = file;
    const char* path = nullptr;
    ASSERT_EQ(SRCINFO_GetSrcFileFullPath(name.c_str(), &path), 1) << name;
    EXPECT_EQ(std::filesystem::path(path), root / c.found) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SourcePathTest,
    ::testing::Values(SourcePathCase{"whole", true, false, true, "work/src/prog.c"},
                      SourcePathCase{"relative_to_the_compilation_folder", false, false, true, "work/src/prog.c"},
                      SourcePathCase{"moved_into_the_search_path", false, true, false, "moved/prog.c"}),
    [](const ::testing::TestParamInfo<SourcePathCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qel::core::loaders
