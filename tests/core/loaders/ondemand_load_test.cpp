// Loading a compiled program into the on-demand database through the whole
// pipeline, and a load whose unit files the file system refuses to take.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "core/api/load.h"
#include "core/cppdb/cppdb_on_demand.h"
#include "core/target/error_state.h"
#include "pipeline_fixture.h"
#include "tests/support/child_end.h"

namespace qel::core::loaders {
namespace {

namespace fs = std::filesystem;
using test::kSectionsCrossType;

class OnDemandLoadTest : public test::PipelineTest {
protected:
    void TearDown() override {
        // The next test's database is an in-memory one again.
        LoadDebugInfo::IsOnDemand(0);
        LoadDebugInfo::OnDemandTempDir("");
        PipelineTest::TearDown();
    }

    // Three units; the third is much larger than the other two.
    static std::string build() {
        static const test::TempFolder folder;
        static const std::string built = compile(folder);
        return built;
    }
    static std::string compile(const test::TempFolder& folder) {
        test::writeText(folder.path("a.c"), "int a_value;\nint a(void) { return a_value; }\n");
        test::writeText(folder.path("b.c"), "static int b_value;\nint b(void) { return b_value; }\n");
        std::string big = "struct pair { int x, y; };\n";
        for (int i = 0; i < 120; ++i) {
            const std::string n = std::to_string(i);
            big += "int f" + n + "(int p" + n + ") { struct pair q = {p" + n + ", " + n +
                   "}; { int r = q.x + q.y; return r; } }\n";
        }
        big += "void _start(void) { a(); b(); f0(1); for (;;) {} }\nint a(void);\nint b(void);\n";
        test::writeText(folder.path("c.c"), "int a(void);\nint b(void);\n" + big);
        const std::string elf = folder.path("three.elf");
        if (!test::run("cd '" + folder.path("") + "' && gcc -m32 -O0 -gdwarf-2 -gstrict-dwarf "
                       "-nostdlib -static -Wl,-Ttext=0x10000 -Wl,--build-id=none a.c b.c c.c -o '" +
                       elf + "' 2>/dev/null"))
            return {};
        return elf;
    }

    std::int32_t load(const std::string& elf, const std::string& temp) {
        return LOAD_File(elf.c_str(), "", 5, 3, kSectionsCrossType, nullptr, 1, temp.c_str(),
                         "Qelvar");
    }

    static std::vector<std::uintmax_t> unitFileSizes(const fs::path& folder) {
        std::vector<std::pair<std::string, std::uintmax_t>> files;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".tmp") files.emplace_back(e.path().filename(), e.file_size());
        std::sort(files.begin(), files.end());
        std::vector<std::uintmax_t> sizes;
        for (const auto& [name, size] : files) sizes.push_back(size);
        return sizes;
    }

    static std::size_t unitFilesUnder(const fs::path& folder) {
        std::size_t count = 0;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.path().extension() == ".tmp") ++count;
        return count;
    }
};

TEST_F(OnDemandLoadTest, AProgramLoadsIntoUnitFilesAndIsQueryable) {
    const std::string elf = build();
    if (elf.empty()) FAIL() << "gcc -m32 is not usable here";
    const std::string temp = folder_.path("units");
    fs::create_directory(temp);
    ASSERT_EQ(load(elf, temp), 1) << errorState().error() << " " << errorState().text(0);
    auto* db = dynamic_cast<CCppDBOnDemand*>(GetCppDB());
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(unitFileSizes(db->store().folder()).size(), 3u);
    std::uint32_t address = 0;
    ASSERT_EQ(LOAD_FuncIn2("c.c", "f7", &address), 1);
    std::set<std::string> names;
    const char* name = nullptr;
    std::uint32_t start = 0, end = 0;
    for (std::int32_t mode = 2; LOAD_GetFuncInfo(&name, &start, &end, mode); mode = 3) names.insert(name);
    EXPECT_EQ(names.size(), 2u + 120u + 1u);
    EXPECT_EQ(names.count("f119"), 1u);
    LOAD_Inval();
    EXPECT_EQ(unitFilesUnder(temp), 0u);
    EXPECT_TRUE(fs::is_empty(temp));
}

TEST_F(OnDemandLoadTest, AUnitFolderThatCannotBeMadeFailsTheLoadWith1552NamingIt) {
    const std::string elf = build();
    if (elf.empty()) FAIL() << "gcc -m32 is not usable here";
    EXPECT_EQ(load(elf, folder_.path("missing")), 0);
    EXPECT_EQ(errorState().error(), 1552u);
    EXPECT_NE(std::string(errorState().text(0)).find("missing/~Qelvar-"), std::string::npos)
        << errorState().text(0);
}

TEST_F(OnDemandLoadTest, AUnitFileTheFileSystemRefusesFailsTheLoadWith1552AndLeavesNoFile) {
    const std::string elf = build();
    if (elf.empty()) FAIL() << "gcc -m32 is not usable here";
    const std::string temp = folder_.path("units");
    fs::create_directory(temp);
    ASSERT_EQ(load(elf, temp), 1);
    const auto sizes = unitFileSizes(dynamic_cast<CCppDBOnDemand*>(GetCppDB())->store().folder());
    ASSERT_EQ(sizes.size(), 3u);
    ASSERT_GT(sizes[2], 2 * std::max(sizes[0], sizes[1]));
    const rlim_t limit = (sizes[2] + std::max(sizes[0], sizes[1])) / 2;
    LOAD_Inval();

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit small{limit, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(10);
        if (load(elf, temp) != 0) ::_exit(11);
        if (errorState().error() != 1552u) ::_exit(12);
        if (std::string(errorState().text(0)).find(".tmp") == std::string::npos) ::_exit(13);
        if (unitFilesUnder(temp) != 0) ::_exit(14);
        rlimit large{RLIM_INFINITY, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &large) != 0) ::_exit(15);
        if (load(elf, temp) != 1) ::_exit(16);
        LOAD_Inval();
        ::_exit(unitFilesUnder(temp) == 0 ? 0 : 17);
    }
    const auto end = qel::test::waitForChild(child, std::chrono::seconds(60));
    ASSERT_TRUE(end.ended) << end.said;
    const int status = end.status;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace qel::core::loaders
