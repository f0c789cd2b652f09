// Tick count, temporary files, full paths, file status and the language setting.
#include "platform/system/file_paths.h"
#include "platform/system/language.h"
#include "platform/system/temporary_files.h"
#include "platform/system/tick_count.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace qel::system {
namespace {

namespace fs = std::filesystem;

TEST(TickCount, AdvancesWithSleep) {
    const std::uint32_t before = tickCount();
    sleepMs(20);
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x00000010 it
    // gives 32.
    const std::uint32_t elapsed = tickCount() - before;
    EXPECT_GE(elapsed, 20u);
    // Loose enough for a busy machine, yet a count in microseconds, at least 20000 here, would
    // fail.
    EXPECT_LT(elapsed, 2000u);
}

TEST(TemporaryFiles, EachFileIsNewUniqueAndEmpty) {
    TemporaryFolder folder("qeltmp");
    ASSERT_TRUE(folder);
    const auto a = createUniqueTemporaryFile(folder.path(), "vqb");
    // Same folder and same prefix while the first file still exists, so the name has to differ by
    // what is added to the prefix.
    const auto b = createUniqueTemporaryFile(folder.path(), "vqb");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    for (const auto& p : {*a, *b}) {
        EXPECT_EQ(p.parent_path(), folder.path());
        EXPECT_TRUE(p.filename().string().starts_with("vqb"));
        EXPECT_EQ(p.extension(), ".tmp");
        EXPECT_EQ(fs::file_size(p), 0u);
    }
    EXPECT_FALSE(createUniqueTemporaryFile(folder.path() / "missing", "vqb"));
    // A prefix that holds a path is refused, or the file could land outside the given folder.
    EXPECT_FALSE(createUniqueTemporaryFile(folder.path(), "../escape"));
}

TEST(TemporaryFiles, OwnersRemoveWhatTheyMade) {
    fs::path file, folder;
    {
        // Locals are destroyed in reverse order: the file's owner goes first, then the folder's,
        // which still finds inside.txt and must remove it too.
        TemporaryFolder owner("qeltmp");
        folder = owner.path();
        TemporaryFile temp("db", owner.path());
        ASSERT_TRUE(temp);
        file = temp.path();
        std::ofstream(owner.path() / "inside.txt") << "x";
        // The move hands over the duty to remove: temp becomes empty, and the file lives until
        // moved is destroyed.
        TemporaryFile moved = std::move(temp);
        EXPECT_FALSE(temp);
        EXPECT_TRUE(fs::exists(file));
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(folder));
}

TEST(TemporaryFiles, FolderFollowsTmpdir) {
    const char* saved = std::getenv("TMPDIR");
    // Copied into a string because the pointer from getenv may no longer be valid after the setenv
    // calls below.
    const std::optional<std::string> old = saved ? std::optional<std::string>(saved) : std::nullopt;
    TemporaryFolder folder("qeltmp", "/tmp");
    ::setenv("TMPDIR", folder.path().c_str(), 1);
    EXPECT_EQ(temporaryFolder(), folder.path());
    ::setenv("TMPDIR", (folder.path() / "not-there").c_str(), 1);
    // A $TMPDIR that names a missing folder is passed over for /tmp; it is neither returned nor an
    // error.
    EXPECT_EQ(temporaryFolder(), fs::path("/tmp"));
    // A variable that was unset is unset again, not left empty. The checks above are EXPECTs,
    // which do not return early, so this line is reached when one fails.
    if (old) ::setenv("TMPDIR", old->c_str(), 1); else ::unsetenv("TMPDIR");
}

struct PathCase {
    const char* name;
    const char* expected;  // relative ones are under the current folder
};

class FullPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(FullPath, FoldsDotsWithoutTouchingTheDisk) {
    const auto full = fullPath(GetParam().name);
    ASSERT_TRUE(full);
    // A relative expectation is joined to the current folder and then folded: with /a/b as the
    // current folder, "../up.txt" becomes /a/up.txt.
    const fs::path expected = fs::path(GetParam().expected).is_absolute()
                                  ? fs::path(GetParam().expected)
                                  : (fs::current_path() / GetParam().expected).lexically_normal();
    EXPECT_EQ(*full, expected);
}

// In "a/./b/../c.elf" the dot goes and b cancels against the "..", which leaves a/c.elf. At the
// root there is nothing to go up to, so "/.." stays "/".
INSTANTIATE_TEST_SUITE_P(Names, FullPath,
                         ::testing::Values(PathCase{"prog.x", "prog.x"},
                                           PathCase{"a/./b/../c.elf", "a/c.elf"},
                                           PathCase{"../up.txt", "../up.txt"},
                                           PathCase{"/x/y/../../z", "/z"},
                                           PathCase{"/..", "/"},
                                           PathCase{"/no/such/dir/./f", "/no/such/dir/f"}));

TEST(FullPath, EmptyNameHasNone) { EXPECT_FALSE(fullPath("")); }

TEST(FileStatus, FileFolderMissingAndDanglingLink) {
    TemporaryFolder folder("qelstat");
    const fs::path file = folder.path() / "main.c";
    std::ofstream(file) << "int x;";
    // The first entry is the access time, the second the modification time. Its 500000000 ns are
    // the 500 ms expected below, so a status cut to whole seconds would fail.
    const timespec times[2] = {{1000000000, 0}, {1234567890, 500000000}};
    // Set after the stream has closed, since a later write would replace the modification time.
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

    const FileStatus status = fileStatus(file);
    EXPECT_TRUE(status.exists);
    EXPECT_FALSE(status.isDirectory);
    EXPECT_EQ(status.size, 6u);
    EXPECT_EQ(status.modified, std::chrono::system_clock::time_point(
                                   std::chrono::seconds(1234567890) +
                                   std::chrono::milliseconds(500)));

    const FileStatus dir = fileStatus(folder.path());
    EXPECT_TRUE(dir.exists);
    EXPECT_TRUE(dir.isDirectory);

    EXPECT_FALSE(fileStatus(folder.path() / "absent").exists);
    // The target is relative to the link's own folder, where no "absent" exists. The link itself
    // is there, so exists must speak of what it points to.
    fs::create_symlink("absent", folder.path() / "dangling");
    EXPECT_FALSE(fileStatus(folder.path() / "dangling").exists);
    EXPECT_FALSE(fileStatus("").exists);
}

struct LanguageCase {
    const char* lcAll;  // null: unset
    const char* lcMessages;
    const char* lang;
    Language expected;
};

// Saves the three locale variables before each case and puts them back afterwards, so that neither
// the caller's environment nor an earlier case decides the result.
class SystemLanguage : public ::testing::TestWithParam<LanguageCase> {
protected:
    // saved_ follows this order, and TearDown pairs the two by index.
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    void SetUp() override {
        for (const char* name : kNames) {
            const char* v = std::getenv(name);
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    // GoogleTest runs this after a failed check as well, so the environment is restored either
    // way.
    void TearDown() override {
        for (std::size_t i = 0; i < saved_.size(); ++i)
            set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
    // Null unsets the variable, which differs from setting it to an empty string; the cases need
    // both.
    static void set(const char* name, const char* value) {
        if (value) ::setenv(name, value, 1); else ::unsetenv(name);
    }
    std::vector<std::optional<std::string>> saved_;
};

TEST_P(SystemLanguage, FirstSetVariableDecides) {
    const LanguageCase& c = GetParam();
    set("LC_ALL", c.lcAll);
    set("LC_MESSAGES", c.lcMessages);
    set("LANG", c.lang);
    EXPECT_EQ(systemLanguage(), c.expected);
}

// The first variable with a value decides alone, in the order LC_ALL, LC_MESSAGES, LANG: "C" in
// LC_ALL gives English although LANG says ja_JP.UTF-8. The encoding after the dot plays no part,
// and "jv_ID" shows that a leading j is not enough for Japanese.
INSTANTIATE_TEST_SUITE_P(
    Environments, SystemLanguage,
    ::testing::Values(LanguageCase{nullptr, nullptr, nullptr, Language::English},
                      LanguageCase{nullptr, nullptr, "ja_JP.UTF-8", Language::Japanese},
                      LanguageCase{nullptr, nullptr, "en_US.UTF-8", Language::English},
                      LanguageCase{"C", nullptr, "ja_JP.UTF-8", Language::English},
                      LanguageCase{"ja_JP.eucJP", "en_US", "en_US", Language::Japanese},
                      LanguageCase{nullptr, "ja_JP.SJIS", "en_US", Language::Japanese},
                      LanguageCase{nullptr, "en_GB", "ja_JP", Language::English},
                      LanguageCase{"", "", "ja", Language::Japanese},  // empty counts as unset
                      LanguageCase{nullptr, nullptr, "jv_ID", Language::English}));

}  // namespace
}  // namespace qel::system
