/*
 * Exercises the lookup that turns a source name into the path of an existing file. The tests lay
 * out real files in a temporary tree, name a program file, and optionally set search folders and a
 * working folder before asking. The lookup tries its places in a fixed order, so most files exist
 * in just one place and the answer shows which step found them. The SRCLINE functions share state,
 * which the fixture starts and clears around each test.
 */
#include "core/symbols/srcline.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace qel::core {
namespace {

using test::ScopedWorkingFolder;
using test::storedForm;
using test::TempTree;

class FullPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SRCLINE_Init(), 1);
        // NamesNeverClimbOutOfAFolder enters this folder without putting a file in it, so it has
        // to be made here.
        tree.folder("cwd");
        tree.file("prog/prog.elf");
        SRCLINE_SetLoadFilePath(tree.path("prog/prog.elf").c_str());
    }
    void TearDown() override { SRCLINE_Clear(); }

    std::string fullPath(const std::string& name) {
        const char* path = nullptr;
        return SRCLINE_GetFullPath(name.c_str(), &path) ? path : "<none>";
    }

    TempTree tree;
};

TEST_F(FullPathTest, CandidatesInTheirOrder) {
    const std::string local = tree.file("cwd/local.c");
    const std::string besideProgram = tree.file("prog/rel/a.c");
    const std::string inSearch = tree.file("search/s1/deep.c");
    const std::string onlyBaseBeside = tree.file("prog/b.c");
    // The first folder is never created, so deep.c is found only if the search goes on to the
    // second entry.
    ASSERT_EQ(SRCLINE_SetSearchPath((tree.path("search/none") + ";" + tree.path("search/s1")).c_str()), 1);
    ScopedWorkingFolder cwd(tree.path("cwd"));

    struct Case {
        std::string name;
        std::string expected;
        const char* why;
    };
    const Case cases[] = {
        {"local.c", local, "step 1: relative to the working folder, made absolute"},
        {"rel\\a.c", besideProgram, "step 4: beside the program file"},
        {"rel/a.c", besideProgram, "either separator"},
        {"\\rel\\a.c", besideProgram, "step 4: no doubled separator"},
        {"nowhere\\x\\deep.c", inSearch, "step 9: last component in a search folder"},
        {"zz\\b.c", onlyBaseBeside, "step 6: last component beside the program file"},
        {storedForm(inSearch), inSearch, "an absolute name in stored form"},
        {"missing.c", "<none>", "no candidate"},
        {"*.c", "<none>", "wildcards never exist"},
    };
    for (const Case& c : cases) EXPECT_EQ(fullPath(c.name), c.expected) << c.why;
}

TEST_F(FullPathTest, RegisteredFilesGiveTheirFullAndStoredNames) {
    const std::string source = tree.file("build/src/unit.c");
    SRCLINE_AddSrcFile("src/unit.c", storedForm(tree.path("build")).c_str());
    ASSERT_EQ(SRCLINE_Finish(), 1);
    EXPECT_EQ(fullPath("src\\unit.c"), source) << "step 2: the full name of the stored name";
    EXPECT_EQ(fullPath("SRC\\UNIT.C"), source) << "stored names compare without case";
    EXPECT_EQ(fullPath("unit.c"), "<none>") << "step 3 tries the stored name, not the full name";
    ScopedWorkingFolder cwd(tree.path("build"));
    EXPECT_EQ(fullPath("unit.c"), source) << "step 3: the stored name, relative";
}

TEST_F(FullPathTest, EmptySearchFolderTriesTheNameInTheWorkingFolder) {
    const std::string top = tree.file("cwd/only_here.c");
    // The trailing ";" leaves an empty second entry, which stands for the working folder:
    // lost\folders\only_here.c is cut to only_here.c and found in cwd.
    ASSERT_EQ(SRCLINE_SetSearchPath((tree.path("search/none") + ";").c_str()), 1);
    ScopedWorkingFolder cwd(tree.path("cwd"));
    EXPECT_EQ(fullPath("lost\\folders\\only_here.c"), top);
}

TEST_F(FullPathTest, NamesNeverClimbOutOfAFolder) {
    // Joined to search/s1, "..\secret.c" would land on this file and "..\..\secret2.c" on the next
    // one, so both misses come from refusing to climb.
    tree.file("search/secret.c");
    tree.file("secret2.c");
    ASSERT_EQ(SRCLINE_SetSearchPath(tree.path("search/s1").c_str()), 1);
    tree.folder("search/s1");
    ScopedWorkingFolder cwd(tree.path("cwd"));
    EXPECT_EQ(fullPath("..\\secret.c"), "<none>") << "a search folder joined with \"..\"";
    EXPECT_EQ(fullPath("..\\..\\secret2.c"), "<none>") << "the program's folder joined with \"..\"";
}

TEST_F(FullPathTest, APathLongerThanTheBufferIsRefusedNotCut) {
    const std::string part(100, 'd');
    // The relative part alone has 3 * 100 + 2 + 7 = 309 characters. The file exists, so only its
    // length can make the lookup fail.
    const std::string relative = part + "/" + part + "/" + part + "/long.c";
    tree.file("cwd/" + relative);
    ScopedWorkingFolder cwd(tree.path("cwd"));
    EXPECT_EQ(fullPath(relative), "<none>");
}

TEST_F(FullPathTest, ValidFullPathIgnoresCaseButNotTheBaseNameStep) {
    const std::string besideProgram = tree.file("prog/rel/a.c");
    const std::string onlyBaseBeside = tree.file("prog/b.c");
    std::string upper = besideProgram;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    EXPECT_EQ(SRCLINE_IsValidFullPath("rel\\a.c", besideProgram.c_str()), 1);
    EXPECT_EQ(SRCLINE_IsValidFullPath("rel\\a.c", upper.c_str()), 1);
    EXPECT_EQ(SRCLINE_IsValidFullPath("rel\\a.c", onlyBaseBeside.c_str()), 0);
    EXPECT_EQ(fullPath("zz\\b.c"), onlyBaseBeside);
    // The lookup just gave this very path for this name, yet validation refuses it, because a
    // match on the last component alone does not count.
    EXPECT_EQ(SRCLINE_IsValidFullPath("zz\\b.c", onlyBaseBeside.c_str()), 0);
}

}  // namespace
}  // namespace qel::core
