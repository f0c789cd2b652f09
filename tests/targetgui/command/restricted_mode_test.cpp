/*
 * Checks which paths a restricted command line may write to, and that the restriction is gone once
 * the line has run. The path test builds real folders and links, since the answer depends on where
 * a link leads.
 */
#include "platform/system/temporary_files.h"
#include "targetgui/command/command_language.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qel::targetgui {
namespace {

TEST(RestrictedMode, WritesOnlyBeneathTheRoots) {
    system::TemporaryFolder root("restricted_root");
    system::TemporaryFolder outside("restricted_outside");
    // Joins the text as it stands, so the ".." parts reach the check unresolved.
    const auto in = [&](const std::string& name) { return (root.path() / name).string(); };
    std::filesystem::create_directory_symlink(outside.path(), root.path() / "out");
    std::filesystem::create_symlink(outside.path() / "f.log", root.path() / "link.log");
    std::ofstream(outside.path() / "picked.log") << "x";
    // A root may be a folder or a single file. The folder itself is refused as a target, while the
    // file is allowed and its neighbour other.log is not.
    const std::vector<std::string> roots = {root.path().string(), (outside.path() / "picked.log").string()};
    const struct {
        std::string path;
        bool allowed;
    } cases[] = {
        {in("a.log"), true},
        {in("new/sub/a.log"), true},
        {in("../a.log"), false},
        {in("sub/../../a.log"), false},
        {in("out/a.log"), false},
        {in("link.log"), false},
        {root.path().string(), false},
        {(outside.path() / "picked.log").string(), true},
        {(outside.path() / "other.log").string(), false},
        {"/etc/passwd", false},
    };
    for (const auto& c : cases) EXPECT_EQ(pathUnderRoots(c.path, roots), c.allowed) << c.path;
    // The same a.log that is allowed above is refused when the list of roots is empty.
    EXPECT_FALSE(pathUnderRoots(in("a.log"), {}));
}

TEST(RestrictedMode, HoldsOnlyWhileTheLineRuns) {
    CommandLanguage& language = commandLanguage();
    char line[] = "";
    EXPECT_EQ(language.parseRestricted(line, {{"/nowhere"}, {}}), 1);
    // The restriction lasted only for the call above, so a path outside /nowhere may be written
    // again.
    EXPECT_EQ(language.restricted(), nullptr);
    EXPECT_TRUE(language.mayWrite("/tmp/x"));
}

}  // namespace
}  // namespace qel::targetgui
