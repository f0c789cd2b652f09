// Writing and deleting: what the file holds afterwards, byte for byte.
#include "platform/settings/private_profile.h"
#include "platform/settings/ini_document.h"
#include "platform/settings/profile_buffers.h"
#include "platform/settings/settings_file_limit.h"
#include "platform/settings/settings_write_notice.h"
#include "platform/ui/recording_ui_services.h"
#include "profile_test_support.h"
#include "tests/support/file_write_limits.h"

#include <optional>

#include <sys/stat.h>

namespace qel::settings {
namespace {

using testing::ProfileFolder;

// The first section starts at the first byte of the new file, while the second gets an empty line
// before it.
TEST_F(ProfileFolder, WriteCreatesTheFileAndTheSection) {
    EXPECT_EQ(writePrivateProfileString("INIT", "TAB", "8", file().c_str()), 1);
    EXPECT_EQ(text(), "[INIT]\nTAB=8\n");
    EXPECT_EQ(writePrivateProfileString("OTHER", "Resume", "1", file().c_str()), 1);
    EXPECT_EQ(text(), "[INIT]\nTAB=8\n\n[OTHER]\nResume=1\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"qelvar.ini"})
        << "no temporary file may be left behind";
}

// Section and key are matched without regard to case, but the spelling in the file stays: PATH
// finds Path. The whole rest of that line is its value, so the text after the semicolon goes with
// the old path, and so do the blanks around the equals sign. A new key goes below the section's
// last line with text, above the empty line, which keeps the comment on [Next] next to its
// section.
TEST_F(ProfileFolder, RewriteKeepsCommentsUnknownLinesAndTheKeysSpelling) {
    putText("; top comment\n"
            "[Init]\n"
            "Path = /old ; not a comment\n"
            "odd line\n"
            "Last=x\n"
            "\n"
            "; about the next section\n"
            "[Next]\n"
            "k=v\n");
    PrivateProfile profile(file());
    ASSERT_TRUE(profile.putString("INIT", "PATH", "/new"));
    ASSERT_TRUE(profile.putString("init", "Added", "\"q\""));
    EXPECT_EQ(text(),
              "; top comment\n"
              "[Init]\n"
              "Path=/new\n"
              "odd line\n"
              "Last=x\n"
              "Added=\"q\"\n"
              "\n"
              "; about the next section\n"
              "[Next]\n"
              "k=v\n");
    // The quotes are stored as given and come off only when the value is read.
    EXPECT_EQ(profile.getString("Init", "added"), "q");
}

TEST_F(ProfileFolder, CrLfLineEndingsStay) {
    putText("[A]\r\nk=1\r\n");
    ASSERT_TRUE(PrivateProfile(file()).putInt("A", "n", -4));
    EXPECT_EQ(text(), "[A]\r\nk=1\r\nn=-4\r\n");
}

// A rewrite writes back every line it does not change as the file held it,
// line end included, and the lines it writes end as the lines before them:
// the same change made again writes the same bytes, so a save settles at
// once instead of losing a carriage return each time.
TEST_F(ProfileFolder, LinesTheWriteDoesNotOwnKeepTheirBytesAndTheWriteSettles) {
    struct Case {
        const char* what;
        std::string file;
        const char* key;  // set to "2" in section W
        std::string written;
    };
    // A new line takes its ending from the lines near it, not from the first line of the file:
    // with mixed ends, y=2 follows x=1 and ends in a plain line feed. A last line x=1 with a lone
    // carriage return keeps that byte and gets a CR-LF after it. A new section normally has an
    // empty line put before it, but the last two files hold nothing but line end characters and
    // get no further one.
    const Case cases[] = {
        {"two carriage returns before a line feed", "[Other]\nk=v\r\r\n[W]\nx=1\n", "x",
         "[Other]\nk=v\r\r\n[W]\nx=2\n"},
        {"a lone carriage return inside a line", "[W]\nx=1\na\rb\r\n", "x", "[W]\nx=2\na\rb\r\n"},
        {"a carriage return after a line feed", "[W]\nx=1\n\rk=v\n", "y", "[W]\nx=1\n\rk=v\ny=2\n"},
        {"no line end at the end", "[W]\nx=1\n; last", "x", "[W]\nx=2\n; last"},
        {"a key after a last line without an end", "[W]\nx=1", "y", "[W]\nx=1\ny=2\n"},
        {"a last line ending in a carriage return", "[W]\nx=1\r", "y", "[W]\nx=1\r\r\ny=2\r\n"},
        {"mixed line ends", "[A]\r\na=1\r\n[W]\nx=1\n", "y", "[A]\r\na=1\r\n[W]\nx=1\ny=2\n"},
        {"a new section after a last line without an end", "[A]\r\na=1", "x",
         "[A]\r\na=1\r\n\r\n[W]\r\nx=2\r\n"},
        {"a file of one carriage return", "\r", "x", "\r\r\n[W]\r\nx=2\r\n"},
        {"a line feed then two carriage returns", "\n\r\r", "x", "\n\r\r\r\n[W]\r\nx=2\r\n"},
    };
    // Each case writes the value, writes it again, and then hands the section's lines back
    // unchanged. The file must read the same after all three, so an ending that grew or shrank at
    // each pass would show at the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        putText(c.file);
        PrivateProfile profile(file());
        ASSERT_TRUE(profile.putString("W", c.key, "2"));
        EXPECT_EQ(text(), c.written);
        ASSERT_TRUE(profile.putString("W", c.key, "2"));
        EXPECT_EQ(text(), c.written) << "the same write again changed the file";
        // A rewrite of the section's lines as they read changes nothing.
        ASSERT_TRUE(profile.rewriteSectionLines("w", [](const auto& lines) { return lines.value(); }));
        EXPECT_EQ(text(), c.written);
    }
}

// Each replacement of the file is flushed to the disk; writing a value the
// file already holds must not cost one.
TEST_F(ProfileFolder, WritingTheStoredValueLeavesTheFileAsItIs) {
    putText("[A]\nk=1\n");
    // A replacement puts another file under the name, with another inode number. The number
    // therefore tells a replaced file from an untouched one even where the text is the same.
    const auto inode = [this] {
        struct stat info{};
        EXPECT_EQ(::stat(file().c_str(), &info), 0);
        return info.st_ino;
    };
    const auto first = inode();
    PrivateProfile profile(file());
    ASSERT_TRUE(profile.putString("A", "k", "1"));
    // The number is stored as the text 1, and a and K match A and k, so this too is the value
    // already there.
    ASSERT_TRUE(profile.putInt("a", "K", 1));
    EXPECT_EQ(inode(), first) << "the file was replaced for nothing";
    ASSERT_TRUE(profile.putString("A", "k", "2"));
    EXPECT_NE(inode(), first);
    EXPECT_EQ(text(), "[A]\nk=2\n");
}

TEST_F(ProfileFolder, SeveralKeysGoInOneRewriteOrNotAtAll) {
    putText("[A]\nk=1\nother=x\n");
    PrivateProfile profile(file());
    ASSERT_TRUE(profile.putStrings("A", {{"k", "2"}, {"new", "3"}}));
    EXPECT_EQ(text(), "[A]\nk=2\nother=x\nnew=3\n");
    // The first pair could be stored, but the equals sign in the second key refuses the whole
    // call, and not even the section B is made. An empty list, below, counts as done.
    EXPECT_FALSE(profile.putStrings("B", {{"fine", "1"}, {"bad=key", "1"}}));
    EXPECT_EQ(text(), "[A]\nk=2\nother=x\nnew=3\n");
    EXPECT_TRUE(profile.putStrings("A", {}));
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"qelvar.ini"});
}

// A null value means delete. k and K are the same key, so both lines go, while the k in [B]
// belongs to another section and stays. Deleting a key that is not there succeeds and leaves the
// text alone.
TEST_F(ProfileFolder, DeleteKeyRemovesEveryCopyOfIt) {
    putText("[A]\nk=1\nother=2\nK=3\n[B]\nk=4\n");
    EXPECT_EQ(writePrivateProfileString("a", "k", nullptr, file().c_str()), 1);
    EXPECT_EQ(text(), "[A]\nother=2\n[B]\nk=4\n");
    PrivateProfile profile(file());
    EXPECT_EQ(profile.getString("A", "k", "gone"), "gone");
    EXPECT_TRUE(profile.deleteKey("A", "never there"));
    EXPECT_EQ(text(), "[A]\nother=2\n[B]\nk=4\n");
}

// With a null key the whole section goes, including the comment inside it, and so does the later
// copy spelled [DROP].
TEST_F(ProfileFolder, DeleteSectionRemovesItsLinesAndEveryCopy) {
    putText("[Keep]\na=1\n[Drop]\nb=2\n; inside Drop\n[Keep2]\nc=3\n[DROP]\nd=4\n");
    EXPECT_EQ(writePrivateProfileString("drop", nullptr, nullptr, file().c_str()), 1);
    EXPECT_EQ(text(), "[Keep]\na=1\n[Keep2]\nc=3\n");
    EXPECT_EQ(PrivateProfile(file()).sectionNames(), (std::vector<std::string>{"Keep", "Keep2"}));
}

// What is to be deleted is already absent, so both calls report success, and the empty folder
// shows that no lock file stays behind either.
TEST_F(ProfileFolder, DeletingFromAMissingFileSucceedsWithoutCreatingIt) {
    EXPECT_EQ(writePrivateProfileString("A", "k", nullptr, file().c_str()), 1);
    EXPECT_EQ(writePrivateProfileString("A", nullptr, nullptr, file().c_str()), 1);
    EXPECT_TRUE(folderEntries().empty());
}

// These are refused because the file could not give them back as they were put in. The line feed
// in the first value would start a new line that reads as a section header, and the key k=x would
// give the line k=x=1, which no longer tells key from value. Null names are refused too, and a
// missing parent folder is not created.
TEST_F(ProfileFolder, WritesThatCannotBeStoredFailAndChangeNothing) {
    putText("[A]\nk=1\n");
    const auto f = file();
    EXPECT_EQ(writePrivateProfileString("A", "k", "two\n[Injected]", f.c_str()), 0);
    EXPECT_EQ(writePrivateProfileString("A", "k=x", "1", f.c_str()), 0);
    EXPECT_EQ(writePrivateProfileString("A]", "k", "1", f.c_str()), 0);
    EXPECT_EQ(writePrivateProfileString("A", ";k", "1", f.c_str()), 0);
    EXPECT_EQ(writePrivateProfileString("A", "", "1", f.c_str()), 0);
    EXPECT_EQ(writePrivateProfileString(nullptr, "k", "1", f.c_str()), 0);
    EXPECT_EQ(writePrivateProfileString("A", "k", "1", nullptr), 0);
    EXPECT_EQ(writePrivateProfileString("A", "k", "1", file("no/such/folder.ini").c_str()), 0);
    EXPECT_EQ(text(), "[A]\nk=1\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"qelvar.ini"});
}

// A new file renamed over the link's own name would leave a plain file there and real.ini with its
// old text. The new file must also take over the mode of the old one, so 0640 is set beforehand
// instead of trusting the default.
TEST_F(ProfileFolder, RewriteKeepsTheFileModeAndFollowsASymbolicLink) {
    putText("[A]\nk=1\n", "real.ini");
    ::chmod(file("real.ini").c_str(), 0640);
    // A relative target is resolved from the folder that holds the link, so this points to the
    // file beside it.
    std::filesystem::create_symlink("real.ini", file());
    ASSERT_TRUE(PrivateProfile(file()).putString("A", "k", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(file()));
    EXPECT_EQ(text("real.ini"), "[A]\nk=2\n");
    struct stat info{};
    ASSERT_EQ(::stat(file("real.ini").c_str(), &info), 0);
    // The mask drops the file type bits that stat puts in the same field.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Reading falls back to the default as for a missing file, but writing has to fail, because the
// name is taken by something that is not a regular file.
TEST_F(ProfileFolder, AFolderInPlaceOfTheFileIsNeitherReadNorReplaced) {
    std::filesystem::create_directory(file());
    PrivateProfile profile(file());
    EXPECT_EQ(profile.getString("A", "k", "d"), "d");
    EXPECT_FALSE(profile.putString("A", "k", "1"));
    EXPECT_TRUE(std::filesystem::is_directory(file()));
}

// A FIFO would hold every read up until someone wrote to it; a file beyond
// any settings file's size would be read into memory whole.
TEST_F(ProfileFolder, AFifoOrAnOversizeFileIsNeitherReadNorReplaced) {
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    PrivateProfile fifo(file());
    // Nobody has the other end open, so an ordinary open for reading would hang here. That the
    // call returns at all is part of what is tested.
    EXPECT_EQ(fifo.getString("A", "k", "d"), "d");
    EXPECT_FALSE(fifo.snapshot());
    EXPECT_FALSE(fifo.putString("A", "k", "1"));
    // The FIFO has to go before putText, whose open for writing would wait for a reader.
    std::filesystem::remove(file());

    putText("[A]\nk=v\n");
    // The file grows by zero bytes to one byte past the limit, and its start still holds k=v.
    // Getting the default shows that the file is refused whole, not read up to the limit.
    std::filesystem::resize_file(file(), kMaxSettingsFileBytes + 1);
    PrivateProfile large(file());
    EXPECT_EQ(large.getString("A", "k", "d"), "d");
    EXPECT_FALSE(large.putString("A", "k", "1"));
    EXPECT_EQ(std::filesystem::file_size(file()), kMaxSettingsFileBytes + 1);
}

}  // namespace
}  // namespace qel::settings

namespace qel::settings {
namespace {

using testing::ProfileFolder;

// Written through the link, as an editor would: the file it names is made,
// and the link stays.
TEST_F(ProfileFolder, ADanglingLinkHasItsFileCreated) {
    // The folder is made first, so that only the file at the end of the link is missing.
    std::filesystem::create_directory(file("real"));
    std::filesystem::create_symlink("real/qelvar.ini", file());
    ASSERT_TRUE(PrivateProfile(file()).putString("A", "k", "1"));
    EXPECT_TRUE(std::filesystem::is_symlink(file()));
    EXPECT_EQ(text("real/qelvar.ini"), "[A]\nk=1\n");
    EXPECT_EQ(PrivateProfile(file()).getString("A", "k"), "1");
}

// A writable settings file in a folder the user may not write: no lock file
// and no new file can be made beside it, so it is locked and written itself.
TEST_F(ProfileFolder, AWritableFileInAReadOnlyFolderIsWrittenInPlace) {
    namespace fs = std::filesystem;
    fs::permissions(file("."), test::kOpenFolder);
    fs::create_directory(file("locked"));
    // The file is put in and given its mode while the folder still takes new entries; the folder
    // is made read-only last.
    putText("[A]\nk=1\n", "locked/qelvar.ini");
    fs::permissions(file("locked/qelvar.ini"), test::kWritableFile);
    fs::permissions(file("locked"), test::kReadOnlyFolder);
    auto recorder = std::make_shared<ui::RecordingUiServices>();
    ui::installUiServices(recorder);
    {
        // The block limits this guard to the two writes, so the checks and the clean-up below run
        // after it has ended.
        const test::PermissionsApply unprivileged;
        ASSERT_TRUE(unprivileged);
        // The new value is longer than the old one, so the file has to grow where it is. The
        // second write needs a new file in the folder, which cannot be made, and it accounts for
        // the one message expected below.
        EXPECT_TRUE(PrivateProfile(file("locked/qelvar.ini")).putString("A", "k", "a longer value"));
        EXPECT_FALSE(PrivateProfile(file("locked/new.ini")).putString("A", "k", "1"));
    }
    ui::installUiServices(nullptr);
    EXPECT_EQ(text("locked/qelvar.ini"), "[A]\nk=a longer value\n");
    const auto shown = recorder->callsOf(ui::UiCall::Kind::MessageBox);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Settings could not be saved.\n" + file("locked/new.ini") + ": Permission denied");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(file("locked"))) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"qelvar.ini"});
    // Entries cannot be removed from a folder without write permission, so it is given back before
    // the test's folder goes.
    fs::permissions(file("locked"), fs::perms::owner_all);
}

// Most writers of settings go on after a failure; the person is told which
// file and why, once until a write to that file succeeds again.
TEST_F(ProfileFolder, AFailedWriteIsNamedOncePerFile) {
    // The recorder takes the place of real message boxes, so the test can count them and read
    // their text.
    auto recorder = std::make_shared<ui::RecordingUiServices>();
    ui::installUiServices(recorder);
    ASSERT_EQ(::mkfifo(file("fifo.ini").c_str(), 0600), 0);
    putText("[A]\nk=1\n", "full.ini");
    struct Case {
        const char* what;
        std::string file;
        std::uint64_t sizeLimit;  // 0: none
        std::string named;
    };
    // The limit of 12 bytes lets the present text through, which is 8 bytes long, but not the one
    // with the longer value, which needs 21.
    const Case cases[] = {
        {"no folder", file("no/such.ini"), 0, file("no/such.ini") + ": No such file or directory"},
        {"a FIFO", file("fifo.ini"), 0, file("fifo.ini") + ": not a regular file"},
        {"a full disk", file("full.ini"), 12, file("full.ini") + ": File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<test::FileSizeLimit> limit;
        if (c.sizeLimit) limit.emplace(c.sizeLimit);
        EXPECT_FALSE(PrivateProfile(c.file).putString("A", "k", "a longer value"));
        // The second failure comes from another PrivateProfile object and must stay silent, so the
        // record of files already named cannot live in the object.
        EXPECT_FALSE(PrivateProfile(c.file).putString("A", "k", "a longer value"));
        limit.reset();
        const auto shown = recorder->callsOf(ui::UiCall::Kind::MessageBox);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "Settings could not be saved.\n" + c.named);
        EXPECT_EQ(shown[0].title, kSettingsWriteTitle);
        // A new recorder for the next case keeps its count at one. The one installed after the
        // last case is still empty when the final failure is counted.
        recorder = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(recorder);
    }
    // Once a write succeeds, the next failure is news again.
    EXPECT_EQ(text("full.ini"), "[A]\nk=1\n");
    // The loop has left full.ini as a file already named. This write fits the limit's 12 bytes and
    // would do so even under it; its success is what lets the failure below give a message again.
    ASSERT_TRUE(PrivateProfile(file("full.ini")).putString("A", "k", "2"));
    {
        const test::FileSizeLimit limit(12);
        EXPECT_FALSE(PrivateProfile(file("full.ini")).putString("A", "k", "a longer value"));
    }
    EXPECT_EQ(recorder->callsOf(ui::UiCall::Kind::MessageBox).size(), 1u);
    ui::installUiServices(nullptr);
}

// A file named once is not named again for another spelling of its path;
// a close that saves everything anew names it once more.
TEST_F(ProfileFolder, AFailingFileIsNamedOnceUntilTheNextClose) {
    auto recorder = std::make_shared<ui::RecordingUiServices>();
    ui::installUiServices(recorder);
    // A folder under the file's name makes every write to it fail.
    std::filesystem::create_directory(file("qelvar.ini"));
    // Starts from a clear record, whatever was named earlier in this process.
    nameSettingsFailuresAgain();
    EXPECT_FALSE(PrivateProfile(file("qelvar.ini")).putString("Resume", "WindowID", ""));
    EXPECT_FALSE(PrivateProfile(file("./qelvar.ini")).putString("ALIAS", "a", "b"));
    // The path through sub/.. can be resolved only if sub exists. The three spellings then lead to
    // the same place, so three failures give one message.
    std::filesystem::create_directory(file("sub"));
    EXPECT_FALSE(PrivateProfile(file("sub/../qelvar.ini")).putString("ALIAS", "a", "b"));
    EXPECT_EQ(recorder->callsOf(ui::UiCall::Kind::MessageBox).size(), 1u);
    nameSettingsFailuresAgain();
    EXPECT_FALSE(PrivateProfile(file("qelvar.ini")).putString("Resume", "WindowID", ""));
    EXPECT_FALSE(PrivateProfile(file("qelvar.ini")).putString("ALIAS", "a", "b"));
    // The recorder is not replaced in this test, so the count adds up: one message before the
    // second reset and one for the two failures after it.
    EXPECT_EQ(recorder->callsOf(ui::UiCall::Kind::MessageBox).size(), 2u);
    ui::installUiServices(nullptr);
}

}  // namespace
}  // namespace qel::settings
