// The ASM watch window's entries in watch-point files, and the name of the
// automatic file of a program.
#include "asm_watch_fixture.h"
#include "host/datawin/asmwatch/asm_watch_point_file.h"
#include "host/datawin/asmwatch/watch_point_path.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"

#include <gmock/gmock.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qel::host::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Checks how the ASM watch model writes its entries to the WatchPoint section of a file, reads
// them back, and treats lines it cannot load, along with the rule that names a program's automatic
// file. Most tests fill the model or write a file by hand, save or load, then compare the file's
// text, the rows, the message boxes and the refusals. The temporary folder is a fixture member, so
// its files outlive a TearDown and SetUp pair. Several tests rely on that to open a new window on
// a file an earlier window wrote.
class AsmWatchFileTest : public AsmWatchTest {
protected:
    // The name goes in after the base set-up, and again at a SetUp in mid-test, so that "counter"
    // resolves in a renewed window too.
    void SetUp() override {
        AsmWatchTest::SetUp();
        fakeWatchCore().names["counter"] = 0x1000;
    }
    std::string file(const char* name = "points.wpt") const { return (folder_.path() / name).string(); }
    // Returns the whole file as one string. A file that cannot be opened gives an empty string, so
    // the comparison in the test fails rather than this helper.
    std::string text(const std::string& path) const {
        std::ifstream in(path);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // A new window that loaded `contents` as file().
    void loadAnew(const std::string& contents) {
        // The old window ends before the file is written, so nothing done in its TearDown can
        // change the new contents.
        TearDown();
        SetUp();
        { std::ofstream(file(), std::ios::binary) << contents; }
        // The stream above was a temporary, so the file is flushed and closed by now. Binary mode
        // kept the carriage returns and line feeds as the case gave them.
        model().LoadWatchPoints(file());
    }
    void writeKeys(const std::string& path, const std::vector<std::pair<std::string, std::string>>& keys) {
        // A failed ASSERT leaves this helper but not the calling test, which goes on with the
        // failure recorded.
        ASSERT_TRUE(settings::PrivateProfile(path).replaceSection("WatchPoint", keys));
    }

    system::TemporaryFolder folder_{"qelvar-watch-"};
};

// An insert goes in at the cursor row, here the first, so the entry added first ends in the last
// of five rows. Saving starts from that last row, which is why wp000 to wp004 follow the order of
// the insert calls.
TEST_F(AsmWatchFileTest, WritesOneLinePerEntryLastRowFirst) {
    fakeWatchCore().bitSymbols["LOAD_flag"] = {2, 0x1000};
    model().InsertMemWatch("counter", WatchSizeCode::Word, WatchRadix::Hex);
    model().InsertBitWatch(kBitByAddress, {}, "3", "counter+1", WatchSizeCode::Byte);
    // A bit given by symbol is written with its name alone. Its bit number, address and size do
    // not appear in the line, unlike the BITADDR form.
    model().InsertBitWatch(kBitBySymbol, "LOAD_flag", {}, {}, WatchSizeCode::Byte);
    model().InsertMemWatch("counter", WatchSizeCode::Lword, WatchRadix::Dec);
    model().InsertMemWatch("1", WatchSizeCode::Dword, WatchRadix::Bin);
    model().SaveWatchPoints(file());
    EXPECT_EQ(text(file()),
              "[WatchPoint]\n"
              "wp000=MEM WORD_ HEX counter\n"
              "wp001=BIT BITADDR 3 ++++ counter+1 ---- BYTE_ \n"
              "wp002=BIT BITSYM_ LOAD_flag\n"
              "wp003=MEM LWORD DEC counter\n"
              "wp004=MEM DWORD BIN 1\n");
    EXPECT_TRUE(refusals_.empty());
}

// Loading takes the keys in rising order and puts each entry before the one loaded ahead of it.
// From wp000=C, wp001=B, wp002=A the rows become C, then B C, then A B C, so writing the last row
// first restores the order on screen.
TEST_F(AsmWatchFileTest, ASavedListLoadsBackInItsOrderBeforeTheCursorRow) {
    for (const char* name : {"C", "B", "A"}) model().InsertMemWatch(name, WatchSizeCode::Byte, WatchRadix::Hex);
    model().SaveWatchPoints(file());
    EXPECT_EQ(settings::PrivateProfile(file()).getString("WatchPoint", "wp000"), "MEM BYTE_ HEX C");
    EXPECT_EQ(settings::PrivateProfile(file()).getString("WatchPoint", "wp002"), "MEM BYTE_ HEX A");

    model().run(asm_watch_command::kDeleteAll);
    model().InsertMemWatch("Y", WatchSizeCode::Byte, WatchRadix::Hex);
    model().InsertMemWatch("X", WatchSizeCode::Byte, WatchRadix::Hex);
    // Moves the cursor from X to Y, row 1, so that the loaded block must land between the two. The
    // cursor row number is still 1 afterwards and now points at A.
    model().key(AsmWatchModel::Key::Down);
    model().LoadWatchPoints(file());
    EXPECT_THAT(expressions(), ElementsAre("X", "A", "B", "C", "Y"));
    EXPECT_EQ(model().cursorRow(), 1);
}

TEST_F(AsmWatchFileTest, ReadsEachFormOfLine) {
    struct Case {
        const char* value;
        bool read;
        std::int32_t kind;
        WatchSizeCode size;
        const char* expression;
        const char* bit;
    };
    // The size field has five characters, short names being filled up with an underscore, so "WORD
    // " is refused. An expression may hold blanks but may not be empty. For BITADDR the "++++"
    // mark is required, while the "----" part may be missing as a whole, which gives Byte; a
    // "----" with no size or an unknown one after it is refused.
    const Case cases[] = {
        {"MEM HWORD BIN x+1", true, kMemoryEntry, WatchSizeCode::Hword, "x+1", ""},
        {"MEM WORD_ DEC a b", true, kMemoryEntry, WatchSizeCode::Word, "a b", ""},
        {"MEM WORD_ HEX ", false, 0, WatchSizeCode::Byte, "", ""},
        {"MEM WORD  HEX x", false, 0, WatchSizeCode::Byte, "", ""},
        {"MEM WORD_ OCT x", false, 0, WatchSizeCode::Byte, "", ""},
        {"BIT BITSYM_ f", true, kBitEntry, WatchSizeCode::Byte, "", ""},
        {"BIT BITADDR 3 ++++ a ---- LWORD", true, kBitEntry, WatchSizeCode::Lword, "a", "3"},
        {"BIT BITADDR 3 ++++ a", true, kBitEntry, WatchSizeCode::Byte, "a", "3"},
        {"BIT BITADDR 3 ++++ a ---- QUAD_", false, 0, WatchSizeCode::Byte, "", ""},
        {"BIT BITADDR 3 ++++ a ----", false, 0, WatchSizeCode::Byte, "", ""},
        {"BIT BITADDR 3 a", false, 0, WatchSizeCode::Byte, "", ""},
        {"BIT BITNAME f", false, 0, WatchSizeCode::Byte, "", ""},
        {"counter", false, 0, WatchSizeCode::Byte, "", ""},
    };
    for (const auto& c : cases) {
        const auto entry = AsmWatchPointFile::parse(c.value);
        // The outcome is asserted before the fields are read, so the skip on the next line is
        // reached just for values that the table expects to be refused.
        ASSERT_EQ(entry.has_value(), c.read) << c.value;
        if (!entry) continue;
        EXPECT_EQ(entry->entryKind, c.kind) << c.value;
        EXPECT_EQ(entry->sizeCode, c.size) << c.value;
        EXPECT_EQ(entry->expressionText, c.expression) << c.value;
        EXPECT_EQ(entry->bitNumberText, c.bit) << c.value;
    }
}

// What the window does not load (after a gap in the numbers, beyond its 200
// entries, unreadable, keys it does not know) is named once and written back
// after its entries, so that a load and a save keep everything.
TEST_F(AsmWatchFileTest, WhatTheWindowDoesNotLoadIsNamedOnceAndSavedBack) {
    using Keys = std::vector<std::pair<std::string, std::string>>;
    // Gives the values the keys wp000, wp001 and so on without a gap, which is the numbering a
    // save is expected to produce.
    const auto numbered = [](const std::vector<std::string>& values) {
        Keys keys;
        for (std::size_t n = 0; n < values.size(); ++n) keys.emplace_back(AsmWatchPointFile::keyName(n), values[n]);
        return keys;
    };
    std::vector<std::string> many;
    // The expressions run from 1000 to 1259 and all differ, so a lost, doubled or swapped entry
    // shows in the comparison.
    for (int n = 0; n < 260; ++n) many.push_back("MEM BYTE_ HEX " + std::to_string(1000 + n));
    struct Case {
        const char* what;
        Keys file;
        std::size_t loaded;
        const char* named;  // in the one message; null: no message
        Keys saved;
    };
    // In the first case wp002 is missing, so loading ends after two entries, and wp003 and wp004
    // come back as wp002 and wp003. Of 260 entries, wp200 to wp259 stay outside the window. The
    // key wp1 lacks the three digits and counts as unknown. Keys in another order in the file are
    // not a gap: wp001 before wp000 loads both without a message.
    const Case cases[] = {
        {"a gap in the numbers",
         {{"wp000", "MEM BYTE_ HEX A"}, {"wp001", "MEM BYTE_ HEX B"}, {"wp003", "MEM BYTE_ HEX C"},
          {"wp004", "MEM BYTE_ HEX D"}},
         2, "after a missing key number: wp003, wp004.",
         numbered({"MEM BYTE_ HEX A", "MEM BYTE_ HEX B", "MEM BYTE_ HEX C", "MEM BYTE_ HEX D"})},
        {"260 entries", numbered(many), 200, "beyond the window's 200 entries: wp200, wp201", numbered(many)},
        {"keys it does not know, one quoted",
         {{"wp000", "MEM BYTE_ HEX A"}, {"wp1", "MEM BYTE_ HEX B"}, {"comment", "\"\"mine\"\""}}, 1,
         "keys that name no watch point: wp1, comment.",
         {{"wp000", "MEM BYTE_ HEX A"}, {"wp1", "MEM BYTE_ HEX B"}, {"comment", "\"mine\""}}},
        {"numbers out of order", {{"wp001", "MEM BYTE_ HEX B"}, {"wp000", "MEM BYTE_ HEX A"}}, 2, nullptr,
         numbered({"MEM BYTE_ HEX A", "MEM BYTE_ HEX B"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases use the same path, and a window names the problems of a file just once, so a
        // window kept from the case before would stay silent.
        TearDown();
        SetUp();
        // This replaces the whole section, so no key of the previous case is left to be read.
        writeKeys(file(), c.file);
        model().LoadWatchPoints(file());
        EXPECT_EQ(std::size_t(model().entryCount()), c.loaded);
        const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox);
        ASSERT_EQ(boxes.size(), c.named ? 1u : 0u);
        // The message must give the path as well as the keys, so the user can tell which file it
        // speaks of.
        if (c.named) {
            EXPECT_THAT(boxes[0].text, HasSubstr(c.named));
            EXPECT_THAT(boxes[0].text, HasSubstr(file()));
        }
        EXPECT_TRUE(refusals_.empty());
        model().SaveWatchPoints(file());
        Keys saved;
        const settings::PrivateProfile profile(file());
        // Keys are collected in file order, so the comparison checks where the kept lines stand
        // and not just that they exist.
        for (const auto& key : profile.keyNames("WatchPoint")) saved.emplace_back(key, profile.getString("WatchPoint", key));
        EXPECT_EQ(saved, c.saved);
    }
}

// Both texts are 255 characters long: "counter+" has 8 and the zeros 247. With 12 characters of
// prefix, 6 for each of the two marks and 5 for the size, the line comes to 539, so a reader or
// writer that cut it at 520 would be noticed.
TEST_F(AsmWatchFileTest, ALongBitLineRoundTripsWhole) {
    const std::string bit(255, '1');
    const std::string address = "counter+" + std::string(247, '0');
    model().InsertBitWatch(kBitByAddress, {}, bit, address, WatchSizeCode::Word);
    model().SaveWatchPoints(file());
    const std::string line = settings::PrivateProfile(file()).getString("WatchPoint", "wp000");
    EXPECT_GT(line.size(), 520u);
    model().run(asm_watch_command::kDeleteAll);
    model().LoadWatchPoints(file());
    ASSERT_EQ(model().entryCount(), 1);
    EXPECT_EQ(model().row(0).point.bitNumberText, bit);
    EXPECT_EQ(model().row(0).point.expressionText, address);
    EXPECT_EQ(model().row(0).point.sizeCode, WatchSizeCode::Word);
}

TEST_F(AsmWatchFileTest, ABadLineIsNamedSkippedAndKeptThroughTheNextSave) {
    // The unreadable value stands between two good ones. It is passed over and reading goes on to
    // wp002, whereas a missing number would have ended the load there.
    writeKeys(file(), {{"wp000", "MEM BYTE_ HEX C"}, {"wp001", "MEM QUAD_ HEX B"}, {"wp002", "MEM BYTE_ HEX A"}});
    model().LoadWatchPoints(file());
    EXPECT_THAT(expressions(), ElementsAre("A", "C"));
    const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(boxes[0].text, HasSubstr("wp001"));
    EXPECT_THAT(boxes[0].text, HasSubstr(file()));
    // Told once per file, not at every load of it (a program load reloads it).
    model().run(asm_watch_command::kDeleteAll);
    // The same window loads the same path again, so the rows come back while the count of boxes
    // stays at one.
    model().LoadWatchPoints(file());
    EXPECT_THAT(expressions(), ElementsAre("A", "C"));
    EXPECT_EQ(ui_->callsOf(ui::UiCall::Kind::MessageBox).size(), 1u);

    // The rows are now D, A, C, so the save numbers C, A and D as wp000 to wp002, and the line
    // kept aside moves from wp001 to wp003, behind them.
    model().InsertMemWatch("D", WatchSizeCode::Byte, WatchRadix::Hex);
    model().SaveWatchPoints(file());
    const settings::PrivateProfile saved(file());
    EXPECT_EQ(saved.getString("WatchPoint", "wp000"), "MEM BYTE_ HEX C");
    EXPECT_EQ(saved.getString("WatchPoint", "wp002"), "MEM BYTE_ HEX D");
    EXPECT_EQ(saved.getString("WatchPoint", "wp003"), "MEM QUAD_ HEX B");
    // Another file gets only the window's entries.
    model().SaveWatchPoints(file("other.wpt"));
    EXPECT_EQ(settings::PrivateProfile(file("other.wpt")).keyNames("WatchPoint").size(), 3u);
}

TEST_F(AsmWatchFileTest, LoadingStopsWhenTheWindowIsFullAndKeepsTheRest) {
    visibleRows_ = 3;
    // With 199 entries there is room for one more: A becomes the 200th and B is set aside. The
    // save then uses wp000 to wp199 for the window's entries, so B gets wp200.
    addEntries(199);
    writeKeys(file(), {{"wp000", "MEM BYTE_ HEX A"}, {"wp001", "MEM BYTE_ HEX B"}});
    model().LoadWatchPoints(file());
    EXPECT_EQ(model().entryCount(), 200);
    const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(boxes[0].text, HasSubstr("beyond the window's 200 entries: wp001."));
    model().SaveWatchPoints(file());
    EXPECT_EQ(settings::PrivateProfile(file()).getString("WatchPoint", "wp200"), "MEM BYTE_ HEX B");
}

// A failed save is named once, error 1604 with the reason of the call that
// failed, which later calls of the save must not change.
TEST_F(AsmWatchFileTest, AFailedSaveGivesOneError1604WithTheReasonOfTheCallThatFailed) {
    { std::ofstream(file("plain")) << "x"; }
    std::filesystem::create_directory(file("folder.wpt"));
    std::filesystem::create_directory(file("read-only"));
    using std::filesystem::perms;
    // The execute right stays so that names inside the folder can still be looked up. Without
    // write permission, creating the new file is then what fails.
    std::filesystem::permissions(file("read-only"), perms::owner_read | perms::owner_exec);
    struct Case {
        const char* what;
        std::string path;
        const char* reason;
        bool asRootToo;  // root may write where the folder's mode says no
    };
    // Each path fails for a different cause, so a reason overwritten by a later call in the save
    // would show up as the wrong text.
    const Case cases[] = {
        {"no folder", file("no/such/folder/x.wpt"), "No such file or directory", true},
        {"a file where a folder should be", file("plain/x.wpt"), "Not a directory", true},
        {"a folder in place of the file", file("folder.wpt"), "a folder, not a file", true},
        {"a new file in a read-only folder", file("read-only/x.wpt"), "Permission denied", false},
    };
    model().InsertMemWatch("A", WatchSizeCode::Byte, WatchRadix::Hex);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.asRootToo && ::geteuid() == 0) continue;
        // Refusals are cleared and boxes are counted from here, since both add up over the cases
        // in one window. The checks then see this one save.
        refusals_.clear();
        const auto boxesBefore = ui_->callsOf(ui::UiCall::Kind::MessageBox).size();
        model().SaveWatchPoints(c.path);
        EXPECT_THAT(refusals_, ElementsAre("error 1604 " + c.path + ": " + c.reason));
        EXPECT_EQ(ui_->callsOf(ui::UiCall::Kind::MessageBox).size(), boxesBefore) << "a second box for the same save";
    }
    // Gives the owner write access back before the temporary folder goes away, as removing
    // anything left inside would need it.
    std::filesystem::permissions(file("read-only"), perms::owner_all);
}

// A second line of an entry's key is never shown: it is named at the load
// and gone at the save, so that deleting the entry the user saw does not
// bring the hidden line up as an entry at the next load.
TEST_F(AsmWatchFileTest, ASecondLineOfAKeyIsNamedAndDoesNotComeBackAfterItsEntryIsDeleted) {
    { std::ofstream(file(), std::ios::binary) << "[WatchPoint]\nwp000=MEM BYTE_ HEX A\nwp001=MEM BYTE_ HEX B\n"
                                                 "note=1\nWP001=MEM BYTE_ HEX hidden\n"; }
    model().LoadWatchPoints(file());
    // Key names match without regard to case, so WP001 is a second line of wp001. The one read
    // first wins, and B rather than "hidden" is shown.
    EXPECT_THAT(expressions(), ElementsAre("B", "A"));
    const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(boxes[0].text, HasSubstr("second lines of a key already read: WP001."));
    EXPECT_THAT(boxes[0].text, HasSubstr("leaves out the second lines of a key"));
    // DeleteEntry takes the entry at the cursor row, so the test makes sure that this is B, whose
    // key had the second line.
    ASSERT_EQ(model().cursorRow(), 0);
    model().DeleteEntry();
    ASSERT_THAT(expressions(), ElementsAre("A"));
    model().SaveWatchPoints(file());
    // The unknown key note stays although the second line of wp001 is dropped: the two kinds of
    // unloaded line are treated differently.
    EXPECT_EQ(text(file()), "[WatchPoint]\nwp000=MEM BYTE_ HEX A\nnote=1\n");
    TearDown();
    SetUp();
    // Had WP001 survived the save, this new window would find it as the next number after wp000
    // and show it.
    model().LoadWatchPoints(file());
    EXPECT_THAT(expressions(), ElementsAre("A"));
}

// A load and a save leave the file as it was, byte for byte, but for the
// entries the window owns: lines the settings writer would refuse, later
// sections and lines of a key, comments, and values with blanks or quotes
// around them that a reading takes off.
TEST_F(AsmWatchFileTest, ALoadAndASaveKeepEverythingButTheEntriesAsTheFileHeldIt) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> loaded;
        std::string saved;  // after the window gained entry "D" at its first row
    };
    // In each case D takes wp001, right after A, and an unreadable wp001 moves on to wp002 with
    // its raw text. A second section of the same name, even in other case, is neither read nor
    // changed. The new line takes the line end of its neighbour, as \r\n shows in the third case.
    // In the last case the quotes come off in reading, the leading blank makes the value
    // unreadable, and both are still in the file afterwards.
    const Case cases[] = {
        {"lines the writer refuses",
         "[WatchPoint]\nwp000=MEM BYTE_ HEX A\nwp001=MEM QUAD_ HEX x\ry\n=no name\n", {"A"},
         "[WatchPoint]\nwp000=MEM BYTE_ HEX A\nwp001=MEM BYTE_ HEX D\nwp002=MEM QUAD_ HEX x\ry\n=no name\n"},
        {"what the save does not own",
         "; top\n[WatchPoint]\n; mine\nwp000=MEM BYTE_ HEX A\nnote=1\nnote=2\n\n[Other]\nk=v\r\r\n"
         "[watchpoint]\nwp000=MEM BYTE_ HEX second\n",
         {"A"},
         "; top\n[WatchPoint]\n; mine\nwp000=MEM BYTE_ HEX A\nwp001=MEM BYTE_ HEX D\nnote=1\nnote=2\n"
         "\n[Other]\nk=v\r\r\n[watchpoint]\nwp000=MEM BYTE_ HEX second\n"},
        {"mixed line ends and no final one",
         "[Other]\r\nk=v\r\n[WatchPoint]\nwp000=MEM BYTE_ HEX A\r\n; end\r", {"A"},
         "[Other]\r\nk=v\r\n[WatchPoint]\nwp000=MEM BYTE_ HEX A\r\nwp001=MEM BYTE_ HEX D\r\n; end\r"},
        {"values that read without their blanks and quotes",
         "[WatchPoint]\r\nwp000=MEM BYTE_ HEX A\r\nwp001=\" MEM BYTE_ HEX q\"\r\nx=\" y \"\r\n", {"A"},
         "[WatchPoint]\r\nwp000=MEM BYTE_ HEX A\r\nwp001=MEM BYTE_ HEX D\r\nwp002=\" MEM BYTE_ HEX q\"\r\nx=\" y \"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadAnew(c.file);
        EXPECT_EQ(expressions(), c.loaded);
        model().SaveWatchPoints(file());
        // This first save comes before any change to the list, so a difference here is due to the
        // load and save alone.
        EXPECT_EQ(text(file()), c.file) << "a save of what was loaded changes nothing";
        model().InsertMemWatch("D", WatchSizeCode::Byte, WatchRadix::Hex);
        model().SaveWatchPoints(file());
        EXPECT_EQ(text(file()), c.saved);
        // The text after << is evaluated just when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(refusals_.empty()) << refusals_.front();
        // What the window set aside stays aside at the next load.
        TearDown();
        SetUp();
        model().LoadWatchPoints(file());
        // Expects A and D. A kept line that had slipped in among the entry numbers and become
        // readable would raise the count.
        EXPECT_EQ(std::size_t(model().entryCount()), c.loaded.size() + 1);
    }
}

// The entries a window keeps aside are written back with their text whole,
// a closing carriage return included, and a window saved again without a
// change writes the bytes it wrote the first time.
TEST_F(AsmWatchFileTest, KeptEntriesKeepTheirTextAndASecondSaveWritesTheSameBytes) {
    struct Case {
        const char* what;
        const char* file;
        const char* saved;
    };
    // No case loads an entry: each wp000 is unreadable or missing, and what follows is unreadable
    // or behind the gap. In the first, the closing \r has no line feed after it and so belongs to
    // the value. Once that line moves up it needs a line end of its own, giving \r\r\n, of which
    // one \r is text. The last line still has no line end.
    const Case cases[] = {
        {"one read from a last line without a line end",
         "[WatchPoint]\nwp002=MEM BYTE_ HEX B\nwp000=MEM QUAD_ HEX x\r",
         "[WatchPoint]\nwp000=MEM QUAD_ HEX x\r\r\nwp001=MEM BYTE_ HEX B"},
        {"one in the place of a second line of a key",
         "[WatchPoint]\nwp000=MEM QUAD_ HEX a\nwp000=x\nwp001=BIT x\r\r\n",
         "[WatchPoint]\nwp000=MEM QUAD_ HEX a\nwp001=BIT x\r\r\n"},
        {"one numbered anew beside another section's lines",
         "[Other]\nk=v\r\r\n[WatchPoint]\r\nwp001=MEM BYTE_ HEX A\n",
         "[Other]\nk=v\r\r\n[WatchPoint]\r\nwp000=MEM BYTE_ HEX A\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadAnew(c.file);
        model().SaveWatchPoints(file());
        EXPECT_EQ(text(file()), c.saved);
        // Starts from the file just written. If the closing \r were taken for part of the line
        // end, or a line end for text, the bytes would shrink or grow here.
        model().SaveWatchPoints(file());
        EXPECT_EQ(text(file()), c.saved);
        EXPECT_TRUE(refusals_.empty()) << refusals_.front();
    }
}

TEST_F(AsmWatchFileTest, AnEntryNoLineCanHoldIsLeftOutAndNamedAndTheRestIsSaved) {
    model().InsertMemWatch("A", WatchSizeCode::Byte, WatchRadix::Hex);
    // A line feed within the expression would split the entry over two lines of the file, so it
    // cannot be stored.
    model().InsertMemWatch("a\nb", WatchSizeCode::Byte, WatchRadix::Hex);
    model().InsertMemWatch("C", WatchSizeCode::Byte, WatchRadix::Hex);
    model().SaveWatchPoints(file());
    // The numbers close up over the entry left out: C gets wp001, not wp002. A gap would make the
    // next load stop before C.
    EXPECT_EQ(text(file()), "[WatchPoint]\nwp000=MEM BYTE_ HEX A\nwp001=MEM BYTE_ HEX C\n");
    // An entry left out is reported in a message box and does not count as a failed save, so there
    // is no error 1604.
    EXPECT_TRUE(refusals_.empty());
    const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(boxes[0].text, HasSubstr(file()));
    EXPECT_THAT(boxes[0].text, HasSubstr("MEM BYTE_ HEX a\nb"));
}

TEST_F(AsmWatchFileTest, TheAutomaticFileFollowsTheProgram) {
    std::string automatic;
    // The function captures the string by reference, so assigning to it later in the test changes
    // the file that the model uses.
    model().setAutomaticFile([&] { return automatic; });
    model().InsertMemWatch("A", WatchSizeCode::Byte, WatchRadix::Hex);
    // Without a program nothing is written or read.
    model().OnUpdate(1034);
    model().OnUpdate(1010);
    // Update 1010 empties the list even when there is no file to load from.
    EXPECT_EQ(model().entryCount(), 0);

    automatic = file("app.cwp");
    model().InsertMemWatch("A", WatchSizeCode::Byte, WatchRadix::Hex);
    model().OnUpdate(1034);
    model().InsertMemWatch("B", WatchSizeCode::Byte, WatchRadix::Hex);
    model().OnUpdate(1010);
    // B was added after the save at 1034, so the reload at 1010, which replaces the list rather
    // than adding to it, drops B.
    EXPECT_THAT(expressions(), ElementsAre("A"));
}

TEST(WatchPointPathTest, NamesTheFileAfterTheProgram) {
    struct Case {
        const char* program;
        int besideProgram;
        const char* savePath;
        const char* file;
    };
    // Beside the program wins when the flag is 1 and the program's path has a folder; otherwise
    // the save path is used, and if that is empty, the settings folder. The bare name app.abs
    // therefore goes to the settings folder despite its flag. Just the last extension of the file
    // name is replaced: app.x.abs gives app.x.cwp, and the dot in the folder v1.2 is left alone.
    // No program gives no file.
    const Case cases[] = {
        {"/work/app.abs", 1, "/saved", "/work/app.cwp"},
        {"/work/app.abs", 0, "/saved", "/saved/app.cwp"},
        {"/work/app.abs", 0, "/saved/", "/saved/app.cwp"},
        {"/work/app.abs", 0, "", "/home/u/.config/qelvar/app.cwp"},
        {"/work/app", 1, "", "/work/app.cwp"},
        {"/work/v1.2/app", 1, "", "/work/v1.2/app.cwp"},
        {"/work/app.x.abs", 1, "", "/work/app.x.cwp"},
        {"app.abs", 1, "", "/home/u/.config/qelvar/app.cwp"},
        {"", 1, "", ""},
    };
    for (const auto& c : cases) {
        const WatchPointPath path{c.program, c.besideProgram, c.savePath, "/home/u/.config/qelvar"};
        EXPECT_EQ(path.file(), c.file) << c.program << " " << c.besideProgram;
    }
}

}  // namespace
}  // namespace qel::host::test
