// The program's own options, read from its arguments, and where they put
// the settings file.
#include "host/frame/app/command_line.h"
#include "host/frame/app/definition_file.h"
#include "host/frame/app/desktop_usage.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/profile/profile_location.h"
#include "platform/system/temporary_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace qel::host::test {
namespace {

// The expected texts may use "{dir}" as well, apart from editFile, which is compared as it stands.
// The flags are ints, 1 for given and 0 for not.
struct OptionCase {
    const char* name;
    std::vector<std::string> words;  // "{dir}" stands for a folder holding run.scr, notes.txt and sub/
    std::string loadFile;
    std::string script;
    int scriptGiven;
    int editRequest;
    std::string editFile;
    std::uint32_t editLine;
    std::vector<std::string> ignored;
};

// A folder holding run.scr, notes.txt and sub/, which "{dir}" stands for.
class OptionFiles {
protected:
    // dir_ is a member and so exists before this body runs, although it is declared last. run.scr
    // and notes.txt differ in their ending, which decides whether a bare file is taken as a
    // script.
    OptionFiles() {
        std::ofstream(dir_.path() / "run.scr") << "go\n";
        std::ofstream(dir_.path() / "notes.txt") << "x\n";
        std::filesystem::create_directory(dir_.path() / "sub");
    }
    std::string expand(std::string text) const {
        // Searches from the start after each replacement, so the folder's own path must not
        // contain "{dir}", or the loop would not end.
        for (auto at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}"))
            text.replace(at, 5, dir_.path().string());
        return text;
    }
    std::vector<std::string> expand(const std::vector<std::string>& words) const {
        std::vector<std::string> expanded;
        for (const auto& word : words) expanded.push_back(expand(word));
        return expanded;
    }
    system::TemporaryFolder dir_{"qelvar-options-"};
};

// Mixing in OptionFiles gives each test a folder of its own, since the test library builds a new
// object per test.
class CommandLine : public ::testing::TestWithParam<OptionCase>, protected OptionFiles {};
class RefusedWords : public ::testing::Test, protected OptionFiles {};

TEST_P(CommandLine, FillsTheOptions) {
    const OptionCase& c = GetParam();
    CommandLineOptions options;
    std::vector<std::string> ignored;
    // The second callback gets the words the parser does not take; the first and third are left
    // empty because these cases do not need them.
    ParseOptions(expand(c.words), options,
                 {nullptr, [&](const std::string& word) { ignored.push_back(word); }, nullptr});
    EXPECT_EQ(options.loadFile, expand(c.loadFile));
    EXPECT_EQ(options.startupScript, expand(c.script));
    EXPECT_EQ(options.scriptGiven, c.scriptGiven);
    EXPECT_EQ(options.editRequest, c.editRequest);
    EXPECT_EQ(options.editFile, c.editFile);
    EXPECT_EQ(options.editLine, c.editLine);
    EXPECT_EQ(ignored, expand(c.ignored));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    ::testing::Values(
        // Each word is one option or file, as the shell passes them.
        OptionCase{"value_after_equals", {"-LOAD=/work/a.abs"}, "/work/a.abs", "", 0, 0, "", 0, {}},
        OptionCase{"value_as_the_next_word", {"-LOAD", "/work/a.abs"}, "/work/a.abs", "", 0, 0, "", 0, {}},
        OptionCase{"word_with_a_blank_stays_one_value", {"-LOAD=/work/my prog/a.abs", "-SCRI", "{dir}/run.scr"},
                   "/work/my prog/a.abs", "{dir}/run.scr", 1, 0, "", 0, {}},
        OptionCase{"blanks_around_equals", {"-load", "=", "/b.abs"}, "/b.abs", "", 0, 0, "", 0, {}},
        OptionCase{"blank_after_equals", {"-LOAD=", "/b.abs"}, "/b.abs", "", 0, 0, "", 0, {}},
        OptionCase{"blank_before_equals", {"-LOAD", "=/b.abs"}, "/b.abs", "", 0, 0, "", 0, {}},
        OptionCase{"quoted_value_loses_its_quotes", {"-LOAD=\"/my dir/a.abs\""}, "/my dir/a.abs", "", 0, 0, "",
                   0, {}},
        // An option is never taken for the value of the one before it.
        OptionCase{"next_option_is_no_value", {"-LOAD", "-SCRI={dir}/run.scr"}, "", "{dir}/run.scr", 1, 0, "", 0,
                   {}},
        OptionCase{"value_beginning_with_a_dash_after_equals", {"-LOAD=-odd.abs"}, "-odd.abs", "", 0, 0, "", 0, {}},
        OptionCase{"edit_file_and_line", {"-EDIT=main.c+120"}, "", "", 0, 1, "main.c", 120, {}},
        OptionCase{"edit_as_two_words", {"-EDIT", "main.c+120"}, "", "", 0, 1, "main.c", 120, {}},
        OptionCase{"edit_file_alone_is_line_1", {"-EDIT=main.c"}, "", "", 0, 1, "main.c", 1, {}},
        OptionCase{"edit_line_0_is_line_1", {"-Edit=main.c+0"}, "", "", 0, 1, "main.c", 1, {}},
        OptionCase{"edit_line_all_ones_is_line_1", {"-EDIT=main.c+4294967295"}, "", "", 0, 1, "main.c", 1, {}},
        OptionCase{"edit_parts_trimmed", {"-EDIT= src/a b.c + 7"}, "", "", 0, 1, "src/a b.c", 7, {}},
        OptionCase{"edit_without_value_is_no_request", {"-EDIT"}, "", "", 0, 0, "", 0, {}},
        OptionCase{"scri_without_value_is_no_script", {"-SCRI"}, "", "", 0, 0, "", 0, {}},
        OptionCase{"bare_scr_file_is_the_script", {"{dir}/run.scr"}, "", "{dir}/run.scr", 1, 0, "", 0, {}},
        OptionCase{"bare_folder_is_ignored", {"{dir}/sub"}, "", "", 0, 0, "", 0, {"{dir}/sub"}},
        OptionCase{"bare_other_file_is_ignored", {"{dir}/notes.txt"}, "", "", 0, 0, "", 0, {"{dir}/notes.txt"}},
        OptionCase{"missing_scr_file_is_ignored", {"{dir}/gone.scr"}, "", "", 0, 0, "", 0, {"{dir}/gone.scr"}},
        OptionCase{"unknown_option_is_ignored", {"-VERBOSE"}, "", "", 0, 0, "", 0, {"-VERBOSE"}},
        // The IDE link reads its own options from the same command line.
        OptionCase{"ide_link_options_are_taken", {"-zim=/run/ide", "/ZDI=7", "-ed=vi", "-Op=%file%"}, "", "", 0, 0, "",
                   0, {}},
        OptionCase{"near_ide_link_option_is_ignored", {"-zimx=1"}, "", "", 0, 0, "", 0, {"-zimx=1"}},
        OptionCase{"stray_equals_word_ignored", {"=junk", "-LOAD=/b.abs"}, "/b.abs", "", 0, 0, "", 0, {"=junk"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The words the program does not take, which end it before it starts: the
// first one is named, whatever follows; every word it takes passes.
TEST_F(RefusedWords, TheFirstWordTheProgramDoesNotTakeIsNamed) {
    // ParseOptions passes over such words and goes on; refusedArgument returns a text for the
    // first and stops there, so of "-x" and "-y" just "-x" is named. An option without its value
    // is refused too, although the parser quietly leaves it unset.
    const struct {
        const char* name;
        std::vector<std::string> words;
        const char* refusal;  // the start of what is said; nullptr when all are taken
    } cases[] = {
        {"an unknown option", {"--bogus"}, "unknown argument '--bogus': "},
        {"the first of several", {"-LOAD=/p.elf", "-x", "-y"}, "unknown argument '-x': "},
        {"a file that is no script", {"{dir}/notes.txt"}, "unknown argument '{dir}/notes.txt': "},
        {"a script that is not there", {"{dir}/gone.scr"}, "unknown argument '{dir}/gone.scr': "},
        {"a folder", {"{dir}/sub"}, "unknown argument '{dir}/sub': "},
        {"a stray equals sign", {"=junk"}, "unknown argument '=junk': "},
        {"-LOAD alone", {"-LOAD"}, "-LOAD needs a value"},
        {"-load with an empty value", {"-load= "}, "-load needs a value"},
        {"-LOAD before an option", {"-LOAD", "-EDIT=/a.c+2"}, "-LOAD needs a value"},
        {"-SCRI alone", {"-SCRI"}, "-SCRI needs a value"},
        {"-INITDIR alone", {"-INITDIR="}, "-INITDIR needs a value"},
        {"-PROFILENAME alone", {"-PROFILENAME"}, "-PROFILENAME needs a value"},
        {"-EDIT alone", {"-EDIT"}, "-EDIT needs a file"},
        {"-EDIT with a line only", {"-EDIT=+20"}, "-EDIT needs a file"},
        {"every word it takes",
         {"-LOAD=/p.elf", "-EDIT=/a.c+20", "-SCRI", "{dir}/run.scr", "{dir}/run.scr", "-INITDIR={dir}",
          "-PROFILENAME=x.ini", "-UnRegister", "-Automation", "/embedding", "-ed=vi", "-op=+%l", "/zim=w", "-zdi=1"},
         nullptr},
        {"a value in a word of its own", {"-LOAD", "/p.elf", "-EDIT", "=", "/a.c"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto refusal = refusedArgument(expand(c.words));
        if (!c.refusal) {
            EXPECT_FALSE(refusal) << *refusal;
            continue;
        }
        ASSERT_TRUE(refusal);
        // rfind with position 0 can match at the very start alone, so this tests for a prefix. The
        // option is repeated as it was typed, "-load" in small letters.
        EXPECT_EQ(refusal->rfind(expand(c.refusal), 0), 0u) << *refusal;
        EXPECT_NE(refusal->find("(see qelvar --help)"), std::string::npos) << *refusal;
    }
}

TEST(CommandLineFolders, InitialFolderCountsOnlyWhenItExists) {
    system::TemporaryFolder dir{"qelvar-initdir-"};
    const auto spaced = dir.path() / "init dir";
    std::filesystem::create_directory(spaced);
    // Three spellings of one request: equals signs, separate words with a padded file name, and
    // -Automation on both sides, which must not be taken for a value. Each has to give the same
    // options.
    for (const auto& words : {std::vector<std::string>{"-INITDIR=" + spaced.string(), "-PROFILENAME=my.ini"},
                              std::vector<std::string>{"-INITDIR", spaced.string(), "-PROFILENAME", " my.ini "},
                              std::vector<std::string>{"-Automation", "-INITDIR", spaced.string(), "-PROFILENAME",
                                                       "my.ini", "-Automation"}}) {
        CommandLineOptions options;
        ParseOptions(words, options, {});
        EXPECT_EQ(options.initialFolderGiven, 1) << words[0];
        EXPECT_EQ(options.initialFolder, spaced.string());
        EXPECT_EQ(options.profileNameGiven, 1);
        EXPECT_EQ(options.profileName, "my.ini");
        // With both options given, neither the product name nor the program folder enters the
        // path.
        EXPECT_EQ(profilePathFor(options, "product", "/opt/qelvar/bin"), spaced / "my.ini");
    }

    CommandLineOptions options;
    ParseOptions({"-PROFILENAME=my.ini"}, options, {});
    // Parses into the same object on purpose. The folder was never made, so its flag stays 0, and
    // the profile name flag from the first parse is back at 0.
    ParseOptions({"-INITDIR=" + (dir.path() / "gone").string()}, options, {});
    EXPECT_EQ(options.initialFolderGiven, 0);
    EXPECT_EQ(options.profileNameGiven, 0) << "each parse starts the flags afresh";
}

TEST(CommandLineFolders, AutomationWordsStartWithoutAWindowAndAreNoScript) {
    using Words = std::vector<std::string>;
    // A dash or a slash and either case are accepted, also after other words.
    for (const Words& words : {Words{"-Automation"}, Words{"/embedding"}, Words{"-LOAD=/a.abs", "/AUTOMATION"}})
        EXPECT_TRUE(startedForAutomation(words)) << words.back();
    // The word must match as a whole: a longer word, one without its sign, or one inside another
    // word's value does not count.
    for (const Words& words : {Words{}, Words{"-Automations"}, Words{"Automation"}, Words{"-LOAD=/x -Automation"}})
        EXPECT_FALSE(startedForAutomation(words)) << (words.empty() ? "" : words.back());
    std::vector<std::string> ignored;
    CommandLineOptions options;
    ParseOptions({"-Automation"}, options, {nullptr, [&](const std::string& w) { ignored.push_back(w); }, nullptr});
    EXPECT_TRUE(ignored.empty());
    EXPECT_EQ(options.scriptGiven, 0);
}

TEST(CommandLineFolders, UnRegisterActsWhereItStands) {
    int calls = 0;
    CommandLineOptions options;
    // The callback runs during the parse, once for the word, and the words after it are still
    // read.
    ParseOptions({"-unregister", "-LOAD=/x.abs"}, options, {[&] { ++calls; }, nullptr, nullptr});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(options.loadFile, "/x.abs");
}

// Points XDG_CONFIG_HOME at a temporary folder for each test, so the settings these tests create,
// change and delete are not the ones of the user running them.
class SettingsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Copied at once, because setenv may invalidate the text getenv pointed to.
        if (old) previous_ = old;
        // Kept apart from the text so that a variable that was set but empty is restored as empty
        // and not removed.
        hadPrevious_ = old != nullptr;
        ::setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    }
    void TearDown() override {
        if (hadPrevious_) ::setenv("XDG_CONFIG_HOME", previous_.c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
    }
    system::TemporaryFolder config_{"qelvar-config-"};
    system::TemporaryFolder outside_{"qelvar-outside-"};
    std::string previous_;
    bool hadPrevious_ = false;
};

// Where the settings file goes without -INITDIR: the per-user folder, made
// for the user alone on first use; a user without a home has the program
// folder.
TEST_F(SettingsFolder, TheProfileLivesInThePerUserFolderMadeForTheUserAlone) {
    const auto config = config_.path() / "fresh";  // not there yet, nor its parent folder
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    CommandLineOptions options;
    // Asking for the path also makes the folders: neither level existed before this call, and both
    // must end up 0700.
    EXPECT_EQ(profilePathFor(options, "product", "/opt/qelvar/bin"), config / "qelvar" / "product.ini");
    for (const auto& folder : {config, config / "qelvar"}) {
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    ::unsetenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // HOME is copied before it is unset and put back below by hand, since TearDown restores
    // XDG_CONFIG_HOME alone.
    const std::string savedHome = home ? home : "";
    ::unsetenv("HOME");
    EXPECT_EQ(profilePathFor(options, "product", "/opt/qelvar/bin"),
              std::filesystem::path("/opt/qelvar/bin/product.ini"));
    if (home) ::setenv("HOME", savedHome.c_str(), 1);
}

// A settings folder made by hand, as `mkdir -p` and `printf >>` make it
// (0755, the file 0644), or copied from elsewhere, is closed to others at
// the next start with the user's folders and files in it; what is not the
// user's, what a link in it leads to and the folder above it keep their
// modes.
TEST_F(SettingsFolder, AFolderMadeByHandIsClosedToOthersWithTheFilesInIt) {
    const auto root = config_.path() / "qelvar";
    const auto outside = outside_.path() / "shared.ini";
    // lstat describes a link itself, not its target. A path that cannot be read gives 01000000,
    // which lies outside the 07777 mask and so equals no expected mode.
    const auto mode = [](const std::filesystem::path& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 01000000u;
    };
    ASSERT_EQ(::chmod(config_.path().c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);  // whatever the umask
    // The owner's bits stay and those of group and others go: 0644 becomes 0600, 0755 becomes
    // 0700, and a read-only 0444 becomes 0400 without gaining write access.
    const struct {
        const char* name;
        unsigned before;
        unsigned after;
    } files[] = {
        {"qelvar.ini", 0644, 0600},
        {"QtProject.conf", 0664, 0600},
        {"ScrHist.lst", 0606, 0600},
        {"userkey.sck", 0600, 0600},
        {"keys.sh", 0755, 0700},
        {"read-only.ini", 0444, 0400},
    };
    for (const auto& file : files) {
        std::ofstream(root / file.name) << "[INIT]\nUSE_EM9300=1\n";
        // Set explicitly, since the mode of a newly written file depends on the umask, and after
        // writing, because 0444 would bar an ordinary user from opening it for writing.
        ASSERT_EQ(::chmod((root / file.name).c_str(), file.before), 0) << file.name;
    }
    std::ofstream(outside) << "[INIT]\n";
    ASSERT_EQ(::chmod(outside.c_str(), 0644), 0);
    std::filesystem::create_symlink(outside, root / "linked.ini");
    // Two levels deep, so that the walk has to go down into folders and not stop at the first.
    std::filesystem::create_directories(root / "desktop-run" / "qelvar");
    for (const auto& folder : {root / "desktop-run", root / "desktop-run" / "qelvar"})
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    std::ofstream(root / "desktop-run" / "qelvar.ini") << "[INIT]\n";
    std::ofstream(root / "desktop-run" / "qelvar" / "toolbar.ini") << "[Toolbar]\n";
    for (const auto& file : {root / "desktop-run" / "qelvar.ini", root / "desktop-run" / "qelvar" / "toolbar.ini"})
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    // Another user's file, where this test may make one.
    const bool others = ::geteuid() == 0;
    // Giving a file away with chown takes root's rights, so this part is left out for ordinary
    // users.
    if (others) {
        std::ofstream(root / "theirs.ini") << "[INIT]\n";
        ASSERT_EQ(::chmod((root / "theirs.ini").c_str(), 0644), 0);
        ASSERT_EQ(::chown((root / "theirs.ini").c_str(), 65534, 65534), 0);
    }

    CommandLineOptions options;
    // The one call under test: the path comes back as usual, and the modes are tightened as a side
    // effect.
    EXPECT_EQ(profilePathFor(options, "qelvar", "/opt/qelvar/bin"), root / "qelvar.ini");

    EXPECT_EQ(mode(root), 0700u);
    for (const auto& file : files) EXPECT_EQ(mode(root / file.name), file.after) << file.name;
    EXPECT_EQ(mode(outside), 0644u) << "a link is not followed";
    EXPECT_EQ(mode(root / "desktop-run"), 0700u);
    EXPECT_EQ(mode(root / "desktop-run" / "qelvar"), 0700u);
    EXPECT_EQ(mode(root / "desktop-run" / "qelvar.ini"), 0600u);
    EXPECT_EQ(mode(root / "desktop-run" / "qelvar" / "toolbar.ini"), 0600u);
    EXPECT_EQ(mode(config_.path()), 0755u) << "other programs' settings folder";
    if (others) EXPECT_EQ(mode(root / "theirs.ini"), 0644u) << "another user's file";
    std::ifstream kept(root / "qelvar.ini");
    const std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[INIT]\nUSE_EM9300=1\n");
}

// The terminal session starts from the profile the desktop program reads
// its start-up settings from: the product's once a definition file is
// remembered, else the program's own.
TEST_F(SettingsFolder, TheUsersProfileIsTheRememberedProductsElseTheProgramsOwn) {
    const auto root = config_.path() / "qelvar";
    std::filesystem::create_directories(root);
    // qelvar.ini does not exist yet; the path is named all the same.
    EXPECT_EQ(userProfilePath("qelvar"), root / "qelvar.ini");
    const auto definition = outside_.path() / "dulo.def";
    std::ofstream(definition) << "[GENERAL]\nProductName=lab\n";
    // The chain has two steps: qelvar.ini names the definition file, and ProductName in that file
    // names the profile, here lab.ini.
    std::ofstream(root / "qelvar.ini") << "[Setting]\nDefFileName=" << definition.string() << "\n";
    EXPECT_EQ(userProfilePath("qelvar"), root / "lab.ini");
    // Rewriting truncates the file, so ProductName is gone while the file can still be read; that
    // gives the default product's name, not the program's.
    std::ofstream(definition) << "[GENERAL]\n";
    EXPECT_EQ(userProfilePath("qelvar"), root / (std::string(kDefaultProductName) + ".ini"));
    // qelvar.ini still names the file, so the answer depends on the file being there and not on
    // the entry alone.
    std::filesystem::remove(definition);
    EXPECT_EQ(userProfilePath("qelvar"), root / "qelvar.ini") << "a definition file that is gone";
    EXPECT_FALSE(std::filesystem::exists(root / "lab.ini")) << "nothing is made";
}

TEST_F(SettingsFolder, RemovesTheApplicationsFolderButNothingALinkLeadsTo) {
    // The outer qelvar is the settings folder, the inner one belongs to the application; the
    // argument "qelvar" names the inner one.
    const auto app = config_.path() / "qelvar" / "qelvar";
    std::filesystem::create_directories(app / "Toolbars");
    std::ofstream(app / "Toolbars" / "state") << "1";
    std::ofstream(outside_.path() / "keep") << "1";
    // A removal that followed this link would empty outside_; the link has to go while its target
    // stays.
    std::filesystem::create_directory_symlink(outside_.path(), app / "link");
    std::filesystem::create_directories(config_.path() / "qelvar" / "other");

    EXPECT_EQ(DeleteRegistryTree("qelvar"), 0);
    EXPECT_FALSE(std::filesystem::exists(app));
    EXPECT_TRUE(std::filesystem::exists(outside_.path() / "keep"));
    EXPECT_TRUE(std::filesystem::exists(config_.path() / "qelvar" / "other"));
    // The result is an errno value: 0 for a removal, ENOENT once there is nothing left.
    EXPECT_EQ(DeleteRegistryTree("qelvar"), ENOENT);
}

TEST_F(SettingsFolder, UnRegisterRemovesTheProgramsOwnSettingsOnly) {
    std::filesystem::create_directories(config_.path() / "qelvar" / "qelvar" / "Toolbars");
    std::filesystem::create_directories(config_.path() / "qelvar" / "product");
    // Has to come before the parse, because the application's name picks the folder that
    // -UnRegister removes.
    vqbApp().SetApplicationName("qelvar");
    vqbApp().ParseOptions({"-UnRegister"});
    EXPECT_FALSE(std::filesystem::exists(config_.path() / "qelvar" / "qelvar"));
    EXPECT_TRUE(std::filesystem::exists(config_.path() / "qelvar" / "product"));
    vqbApp().ParseOptions({"-UnRegister"});  // nothing left: nothing happens
    // vqbApp() gives one shared object, so the name set here would otherwise reach later tests.
    vqbApp().Reset();
}

TEST_F(SettingsFolder, RefusesPathsThatLeaveTheSettings) {
    const auto settings = config_.path() / "qelvar";
    std::filesystem::create_directories(settings);
    std::filesystem::create_directories(outside_.path() / "sub");
    std::filesystem::create_directory_symlink(outside_.path(), settings / "linked");
    // The empty path and "." would mean the settings folder itself, "/etc" is absolute, and
    // "a/../../x" climbs out. A backslash counts as a separator: otherwise "linked\sub" would be
    // an unknown name and not a way through the link into outside_.
    for (const char* path : {"", "/etc", "..\\x", "a/../../x", "linked\\sub", "."})
        EXPECT_EQ(DeleteRegistryTree(path), EINVAL) << path;
    EXPECT_EQ(DeleteRegistryTree(nullptr), EINVAL);
    EXPECT_TRUE(std::filesystem::exists(outside_.path() / "sub"));
}

}  // namespace
}  // namespace qel::host::test
