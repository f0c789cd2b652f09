// The shortcut-key file: its exact bytes, the long count form, and every
// damaged form a reader meets, over real files.
#include "host/frame/shortcuts/shortcut_file.h"
#include "host/frame/shortcuts/shortcut_keys.h"
#include "host/frame/shortcuts/startup_shortcuts.h"
#include "host/frame/shortcuts/virtual_keys.h"
#include "platform/system/temporary_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

#include <fstream>
#include <string>
#include <vector>

namespace qel::host::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Ctrl+F5 sends Go (category: the Debug menu's resource).
const CAccelData kCtrlF5(41200, 128, 0x74, 2, 0x003F0000);

// Builds the 18 bytes in front of the bindings: the new-class tag 0xFFFF, schema 1, name length 10
// and the ten letters of CAccelData, then the count at offsets 16 and 17, low byte first. The
// damaged-file cases overwrite bytes at these fixed offsets, so a change of layout here has to be
// carried over to them.
Bytes header(std::uint16_t count) {
    Bytes b{0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00, 'C', 'A', 'c', 'c', 'e', 'l', 'D', 'a', 't', 'a'};
    b.push_back(static_cast<std::uint8_t>(count));
    b.push_back(static_cast<std::uint8_t>(count >> 8));
    return b;
}

// One binding takes 24 bytes, each number low byte first: command 41200 is 0xA0F0 and so stands as
// F0 A0. The hot-key code 0x0274 joins modifier 2 in its high byte to key 0x74 in its low byte,
// and the same code is the binding's key in a ShortcutTable.
Bytes ctrlF5Binding() {
    return {0x74, 0x02, 0x00, 0x00,  // hot-key code: F5, Ctrl
            0x00, 0x00, 0x00, 0x00,  // reserved
            0x80, 0x00, 0x00, 0x00,  // category 128
            0x00, 0x00, 0x3F, 0x00,  // key flags
            0x09, 0x00,              // virtual key, Ctrl
            0x74, 0x00,              // F5
            0xF0, 0xA0,              // command 41200
            0x00, 0x00};
}

TEST(ShortcutFile, OneBindingHasTheseBytes) {
    ShortcutTable table{{0x0274, kCtrlF5}};
    Bytes expected = header(1);
    const Bytes binding = ctrlF5Binding();
    expected.insert(expected.end(), binding.begin(), binding.end());
    EXPECT_EQ(encodeShortcuts(table), expected);

    // The returned error converts to false when decoding succeeded, hence EXPECT_FALSE on a good
    // file.
    ShortcutTable back;
    EXPECT_FALSE(decodeShortcuts(expected, back));
    EXPECT_EQ(back, table);
}

TEST(ShortcutFile, ReservedAndPaddingBytesAreIgnoredAndLaterDuplicatesWin) {
    Bytes file = header(2);
    Bytes first = ctrlF5Binding();
    first[4] = 0xAB;  // what the reserved word happened to hold
    // Offset 17 follows the flag byte 0x09 at offset 16. A reader that took both as one 16-bit
    // value would see 0xCD09.
    first[17] = 0xCD;
    Bytes second = ctrlF5Binding();
    // Offset 20 is the low byte of the command, so F0 A0 becomes F1 A0, 0xA0F1 or 41201. The
    // hot-key code is untouched, which makes the two bindings collide in the table.
    second[20] = 0xF1;  // the same key, now command 41201
    file.insert(file.end(), first.begin(), first.end());
    file.insert(file.end(), second.begin(), second.end());
    // The table starts with a binding under another code, because decoding merges into what the
    // caller passes instead of clearing it first.
    ShortcutTable table{{0x0041, CAccelData(1, 2, 'A', 0, 0)}};
    EXPECT_FALSE(decodeShortcuts(file, table));
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at(0x0274).command(), 41201);
    // Bindings already in the table stay.
    EXPECT_EQ(table.at(0x0041).command(), 1);
}

TEST(ShortcutFile, SixtyFiveThousandBindingsUseTheLongCount) {
    ShortcutTable table;
    // Codes 0 to 0xFFFE give 65535 entries, the smallest number that no longer fits the short
    // count, since 0xFFFF in that place marks the long form.
    for (std::uint32_t code = 0; code < 0xFFFF; ++code) table.emplace(code, CAccelData(1, 0, 'A', 0, 0));
    const Bytes bytes = encodeShortcuts(table);
    ASSERT_GE(bytes.size(), 22u);
    // The marker FF FF is followed by the real count in four bytes, 0x0000FFFF with the low byte
    // first. That moves the first binding from offset 18 to offset 22.
    EXPECT_EQ(Bytes(bytes.begin() + 16, bytes.begin() + 22), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}));
    EXPECT_EQ(bytes.size(), 22u + 24u * 0xFFFF);
    ShortcutTable back;
    EXPECT_FALSE(decodeShortcuts(bytes, back));
    EXPECT_EQ(back.size(), 0xFFFFu);
}

TEST(ShortcutFile, DamagedFilesAreArchiveErrors) {
    // An intact file of 42 bytes, 18 of header and 24 of binding. Each case below that starts from
    // it spoils one thing, so the expected cause can come from nothing else.
    const Bytes good = [] {
        Bytes b = header(1);
        const Bytes binding = ctrlF5Binding();
        b.insert(b.end(), binding.begin(), binding.end());
        return b;
    }();
    struct Case {
        const char* name;
        Bytes bytes;
        int cause;
    };
    // Cutting at 17 bytes leaves half of the count, and cutting at 10 leaves four of the ten
    // letters of the name. The short count 0xFFFE is the largest that does not switch to the long
    // form, and the long one claims 0x7FFFFFFF bindings with none behind it. The reference case
    // replaces the new-class tag with 0x8001, whose high bit refers back to a class already seen
    // in the archive.
    std::vector<Case> cases{
        {"empty", {}, kArchiveEndOfFile},
        {"cut in the binding", Bytes(good.begin(), good.end() - 1), kArchiveEndOfFile},
        {"cut in the count", Bytes(good.begin(), good.begin() + 17), kArchiveEndOfFile},
        {"cut in the name", Bytes(good.begin(), good.begin() + 10), kArchiveEndOfFile},
        // A count far beyond what the file holds.
        {"lying count", [&] { Bytes b = good; b[16] = 0xFE; b[17] = 0xFF; return b; }(), kArchiveEndOfFile},
        {"lying long count", [&] {
             Bytes b = header(0xFFFF);
             b.insert(b.end(), {0xFF, 0xFF, 0xFF, 0x7F});
             return b;
         }(), kArchiveEndOfFile},
        {"other class", [&] { Bytes b = good; b[6] = 'X'; return b; }(), kArchiveBadClass},
        {"class by reference", [&] { Bytes b = good; b[0] = 0x01; b[1] = 0x80; return b; }(), kArchiveBadClass},
        {"schema 2", [&] { Bytes b = good; b[2] = 0x02; return b; }(), kArchiveBadSchema},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShortcutTable table;
        const ShortcutFileError error = decodeShortcuts(c.bytes, table);
        EXPECT_EQ(error.kind, ShortcutFileError::Kind::Archive);
        EXPECT_EQ(error.cause, c.cause);
        // With the lying short count the first binding is complete and readable, yet it must not
        // show up: a failed decode leaves nothing behind in the caller's table.
        EXPECT_TRUE(table.empty());
    }
}

// Gives each test its own temporary folder and a ShortcutKeys whose two callbacks write into
// vectors, so a test can compare both the content and the order of what was reported.
class ShortcutKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An error becomes one string of number, path and cause, such as "209 <path> 3", which
        // lets a single comparison cover all three.
        keys_.setErrorReporter([this](int number, const std::string& path, int cause) {
            errors_.push_back(std::to_string(number) + " " + path + " " + std::to_string(cause));
        });
        // A handed-over table is recorded as its number of entries and a null table as -1, which
        // keeps null apart from a table with 0 entries.
        keys_.setTableListener([this](const AccelTable* table) {
            handed_.push_back(table ? static_cast<int>(table->entries.size()) : -1);
        });
    }
    std::filesystem::path write(const std::string& name, const Bytes& bytes) {
        const auto path = folder_.path() / name;
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the path is returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    system::TemporaryFolder folder_{"qelvar-sck-"};
    ShortcutKeys keys_;
    std::vector<std::string> errors_;
    std::vector<int> handed_;
};

TEST_F(ShortcutKeysTest, SavedKeysLoadBackAndBuildTheTable) {
    keys_.table().emplace(0x0274, kCtrlF5);
    keys_.table().emplace(0x0178, CAccelData(41204, 128, 0x78, 1, 0));
    const auto path = folder_.path() / "userkey.sck";
    ASSERT_EQ(keys_.SaveShortcutKeys(path.c_str()), 1);

    ShortcutKeys loaded;
    ASSERT_EQ(loaded.LoadShortcutKeys(path), 1);
    EXPECT_EQ(loaded.table(), keys_.table());

    // Builds the accelerator table from the bindings in table(); changing table() by itself hands
    // nothing to the listener.
    keys_.BuildAccelTable();
    ASSERT_NE(keys_.accelTable(), nullptr);
    EXPECT_EQ(keys_.accelTable()->entries.size(), 2u);
    // Switched off while a dialog captures keys, then on again.
    keys_.DestroyAccelTable();
    EXPECT_EQ(keys_.accelTable(), nullptr);
    // Destroying the table keeps the entries, and CreateAccelTable below makes the new table from
    // them without another BuildAccelTable.
    EXPECT_EQ(keys_.entries().size(), 2u);
    keys_.CreateAccelTable();
    ASSERT_NE(keys_.accelTable(), nullptr);
    // The holder of the table heard of each change, and of the null between.
    EXPECT_EQ(handed_, (std::vector<int>{2, -1, 2}));

    // With no bindings the build ends in a null table, not in an empty one.
    keys_.table().clear();
    keys_.BuildAccelTable();
    EXPECT_EQ(keys_.accelTable(), nullptr);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(ShortcutKeysTest, MissingFilesAreQuietAndDamagedOnesReported) {
    EXPECT_EQ(keys_.LoadShortcutKeys(folder_.path() / "none.sck"), 0);
    EXPECT_TRUE(errors_.empty());

    // The count promises three bindings and none follow. Damaged content is reported as 209 with
    // the archive cause, while failures of the file itself come as 210.
    const auto damaged = write("damaged.sck", header(3));
    EXPECT_EQ(keys_.LoadShortcutKeys(damaged), 0);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], "209 " + damaged.string() + " 3");

    // A folder where the file should be is the file's error.
    std::filesystem::create_directory(folder_.path() / "folder.sck");
    EXPECT_EQ(keys_.LoadShortcutKeys(folder_.path() / "folder.sck"), 0);
    ASSERT_EQ(errors_.size(), 2u);
    // Only the number is compared, as the cause for opening a folder is left open here.
    EXPECT_EQ(errors_[1].substr(0, 4), "210 ");
    // The parent folder "no" does not exist, so the save fails, returns 0 and adds one report.
    EXPECT_EQ(keys_.SaveShortcutKeys((folder_.path() / "no" / "such.sck").c_str()), 0);
    EXPECT_EQ(errors_.size(), 3u);
}

// The user's keys come from the user's folder, else from a file the user
// kept in the program folder before; the program's "default.sck" serves
// whoever has none.
TEST_F(ShortcutKeysTest, StartUpReadsTheUsersKeysElseTheDefaultFile) {
    namespace fs = std::filesystem;
    const fs::path program = folder_.path() / "bin";
    const fs::path settings = folder_.path() / "settings";
    const fs::path mine = folder_.path() / "mine";
    const fs::path profile = settings / "qelvar.ini";
    // Each table has a different single key, so comparing the loaded table shows which file was
    // read, and also that no second file was merged into it.
    const ShortcutTable defaults{{0x0274, kCtrlF5}};
    const ShortcutTable kept{{0x0041, CAccelData(7, 0, 'A', 0, 0)}};
    const ShortcutTable own{{0x0042, CAccelData(8, 0, 'B', 0, 0)}};
    const ShortcutTable named{{0x0043, CAccelData(9, 0, 'C', 0, 0)}};
    struct Case {
        const char* what;
        std::string profileText;
        std::vector<std::pair<fs::path, const ShortcutTable*>> files;
        const ShortcutTable* loaded;
    };
    // Without SCK_FILE the name looked for is userkey.sck. The settings folder, where the profile
    // lies, goes before the program folder, and a DefaultSavePath goes before both. The last case
    // shows that a named save path without the file leads straight to default.sck: the userkey.sck
    // in the program folder is passed over.
    const Case cases[] = {
        {"nothing of the user's", "", {}, &defaults},
        {"keys kept in the program folder", "", {{program / "userkey.sck", &kept}}, &kept},
        {"the user's own keys", "[OTHER]\nDefaultSavePath=\n",
         {{program / "userkey.sck", &kept}, {settings / "userkey.sck", &own}}, &own},
        {"a save path and file name of the user's", "[OTHER]\nDefaultSavePath=" + mine.string() + "\nSCK_FILE=keys.sck\n",
         {{program / "keys.sck", &kept}, {settings / "keys.sck", &own}, {mine / "keys.sck", &named}}, &named},
        {"a save path without the file", "[OTHER]\nDefaultSavePath=" + mine.string() + "\n",
         {{program / "userkey.sck", &kept}}, &defaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folders are emptied for each case, or files from an earlier one would be found
        // again. They must also exist before the profile and the tables are written into them.
        for (const fs::path& folder : {program, settings, mine}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
        ASSERT_FALSE(writeShortcutFile(program / "default.sck", defaults));
        std::ofstream(profile) << c.profileText;
        for (const auto& [path, table] : c.files) ASSERT_FALSE(writeShortcutFile(path, *table));
        // A new object for each case, because bindings already in a table survive a load.
        ShortcutKeys fresh;
        EXPECT_EQ(loadStartupShortcuts(fresh, profile, program), 1);
        EXPECT_EQ(fresh.table(), *c.loaded);
    }
}

// What is named as the shortcut-key file but is no small regular file is
// refused at once with the file's error: a FIFO nobody writes to would
// otherwise hold start-up for ever, a huge file would be read whole.
TEST_F(ShortcutKeysTest, OnlyASmallRegularFileIsRead) {
    const auto fifo = folder_.path() / "fifo.sck";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto huge = folder_.path() / "huge.sck";
    {
        // A valid header and bindings behind it, 2 MiB in all.
        Bytes bytes = header(0xFFFF);
        // The long count is 0x00010000, 65536 bindings. They need 22 + 65536 * 24 = 1572886 bytes,
        // less than the 2097152 in the file, so the data does not run out and the refusal must
        // come from the size.
        bytes.insert(bytes.end(), {0x00, 0x00, 0x01, 0x00});
        bytes.resize(std::size_t(2) << 20);
        write("huge.sck", bytes);
    }
    struct Case {
        std::filesystem::path path;
        int cause;
    };
    for (const Case& c : {Case{fifo, EINVAL}, Case{huge, EFBIG}}) {
        SCOPED_TRACE(c.path.filename().string());
        errors_.clear();
        EXPECT_EQ(keys_.LoadShortcutKeys(c.path), 0);
        EXPECT_EQ(errors_, std::vector<std::string>{"210 " + c.path.string() + " " + std::to_string(c.cause)});
        EXPECT_TRUE(keys_.table().empty());
    }
    // Saving to the FIFO does not wait for a reader either.
    keys_.table().emplace(0x0274, kCtrlF5);
    errors_.clear();
    EXPECT_EQ(keys_.SaveShortcutKeys(fifo), 0);
    EXPECT_EQ(errors_.size(), 1u);

    // At start-up the program's own file stands in for a refused one.
    const auto profile = folder_.path() / "qelvar.ini";
    // The profile and the program share one folder here, so SCK_FILE leads to the FIFO while
    // default.sck lies beside it.
    std::ofstream(profile) << "[OTHER]\nSCK_FILE=fifo.sck\n";
    Bytes defaults = header(1);
    const Bytes binding = ctrlF5Binding();
    defaults.insert(defaults.end(), binding.begin(), binding.end());
    write("default.sck", defaults);
    ShortcutKeys fresh;
    fresh.setErrorReporter([](int, const std::string&, int) {});
    EXPECT_EQ(loadStartupShortcuts(fresh, profile, folder_.path()), 1);
    EXPECT_EQ(fresh.table().size(), 1u);
}

TEST(VirtualKeys, CodesMapToQtKeys) {
    struct Case {
        std::uint16_t code;
        Qt::Key key;
    };
    // Letters and digits use their character codes, F1 to F24 run from 0x70 to 0x87, and 0x62 from
    // the number pad gives the same Qt key as the digit 2.
    for (const Case& c : {Case{'A', Qt::Key_A}, Case{'7', Qt::Key_7}, Case{0x70, Qt::Key_F1},
                          Case{0x87, Qt::Key_F24}, Case{0x62, Qt::Key_2}, Case{0x2E, Qt::Key_Delete},
                          Case{0x0D, Qt::Key_Return}}) {
        EXPECT_EQ(qtKeyOf(c.code), c.key) << c.code;
    }
    // Codes without a Qt key give an empty optional, so callers have to test the result before
    // using it.
    EXPECT_FALSE(qtKeyOf(0x00).has_value());
    EXPECT_FALSE(qtKeyOf(0xFF).has_value());
    const auto keys = keyCombinationOf(kCtrlF5.accel());
    ASSERT_TRUE(keys);
    EXPECT_EQ(*keys, QKeyCombination(Qt::ControlModifier, Qt::Key_F5));
}

}  // namespace
}  // namespace qel::host::test
