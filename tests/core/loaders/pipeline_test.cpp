// The load pipeline through its exports: memory images made by objcopy,
// the events the host hears, the download transcript, and every way a load
// can fail, cancel or throw.
#include "core/api/cppdb.h"
#include "core/api/env.h"
#include "core/api/evt.h"
#include "core/api/load.h"
#include "core/api/srcinfo.h"
#include "core/loaders/load_dispatch.h"
#include "core/loaders/load_file_settings.h"
#include "core/symbols/symtab.h"
#include "core/target/error_state.h"
#include "pipeline_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace qel::core::loaders {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Events = std::vector<std::intptr_t>;
using test::PipelineTest;

// The first piece sent ends at that boundary: 0x20000 - 0x1FFF8 = 8 bytes, and the rest starts at
// 0x20000. The two objcopy command lines below repeat the address as text, so all three must
// change together.
constexpr std::uint32_t kBase = 0x1FFF8;  // the program crosses a 64 KB boundary

std::string hexImage() {
    return test::toolProgram().convert(
        "-O ihex --set-start 0 -j .text --change-section-address .text=0x1FFF8", "prog.hex");
}

std::string srecImage() {
    return test::toolProgram().convert(
        "-O srec -j .text --change-section-address .text=0x1FFF8", "prog.mot");
}

// Fills in the LOAD_File arguments that these tests do not vary. With start left null no load
// address is given, which a raw binary (file type 9) cannot do without.
std::int32_t loadFile(const std::string& path, std::int32_t kind, std::int32_t fileType,
                      const std::uint32_t* start = nullptr) {
    return LOAD_File(path.c_str(), "", kind, fileType, -1, start, 0, "", "Qelvar");
}

// Tells whether a load cleared the symbol tables: the test adds "kept" as 0x1234 before the load
// and asks here afterwards. A missing symbol and a changed value both give false.
bool userSymbolKept() {
    std::uint32_t value = 0;
    return LOAD_SymToVal(1, "kept", &value) == 1 && value == 0x1234;
}

// ---- successful loads ---------------------------------------------------

TEST_F(PipelineTest, HexImageIsReadDownloadedAndAnnounced) {
    if (!test::toolProgram().ok()) FAIL() << "gcc -m32 or objcopy is not usable here";
    const std::string file = hexImage();
    ASSERT_EQ(LOAD_File2(file.c_str(), 6), 1) << errorState().error();

    EXPECT_EQ(takeEvents(), (Events{1034, 1010}));
    EXPECT_EQ(LOAD_IsLoading(), 0);
    EXPECT_EQ(target_->memory, test::bytesAt(kBase, test::toolProgram().text()));
    const std::size_t size = test::toolProgram().text().size();
    EXPECT_THAT(target_->transcript,
                ElementsAre("check stopped", "reset", "clear caches", "timeout 120", "begin",
                            "record 01FFF8 8",
                            "record 020000 " + std::to_string(size - 8), "end",
                            "timeout 30", "disable breaks"));
    const char* path = nullptr;
    std::int32_t mode = -1;
    EVT_ChkLoadfile(&path, &mode);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path), file);
    EXPECT_EQ(mode, 1);
}

TEST_F(PipelineTest, SRecordModuleUsesTheConfiguredTimeOuts) {
    if (!test::toolProgram().ok()) FAIL() << "gcc -m32 or objcopy is not usable here";
    setting("OTHER", "TIMEOUT", "7");
    setting("OTHER", "TimeOutOnDownload", "300");
    // Kind 4 takes the configured format and does not look at the extension, so FMT has to name
    // the S-record reader, file type 1, for prog.mot to load.
    setting("OTHER", "FMT", "1");
    ASSERT_EQ(LOAD_File2(srecImage().c_str(), 4), 1) << errorState().error();
    EXPECT_EQ(target_->memory, test::bytesAt(kBase, test::toolProgram().text()));
    EXPECT_THAT(target_->transcript, ::testing::Contains("timeout 300"));
    // The time-out goes back just before "disable breaks", the last command, hence the second
    // entry from the end. TIMEOUT takes the place of the default 30, TimeOutOnDownload that of
    // 120.
    EXPECT_EQ(target_->transcript[target_->transcript.size() - 2], "timeout 7");
    EXPECT_EQ(takeEvents(), (Events{1034, 1010}));
}

// Whatever the code a load is asked with, the kind remembered loads the
// file again as it was loaded (a recent download, a reload): a code outside
// 4-8 reads the file in the chosen format, and so does that code again.
TEST_F(PipelineTest, TheKindRememberedLoadsTheFileAgainTheSameWay) {
    if (!test::toolProgram().ok()) GTEST_SKIP() << "gcc -m32 or objcopy is not usable here";
    setting("OTHER", "FMT", "1");
    const std::string file = srecImage();
    // Besides 4 and 6 the list has the neighbours just outside 4-8 and both ends of the 32-bit
    // range, so a code that was clamped, narrowed or replaced by a default on its way to the
    // settings would not come back equal.
    for (const std::int32_t code : {4, 6, 0, -1, 3, 9, std::numeric_limits<std::int32_t>::max(),
                                    std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE("load kind " + std::to_string(code));
        ASSERT_EQ(LOAD_File2(file.c_str(), code), 1) << errorState().error();
        std::int32_t mode = 4;
        char stored[300] = {};
        ENV_Read_LoadFile(stored, sizeof stored, &mode);
        EXPECT_STREQ(stored, file.c_str());
        EXPECT_EQ(mode, code);
        // Emptied so that the bytes checked below can have come from the second load alone.
        target_->memory.clear();
        EXPECT_EQ(LOAD_File2(stored, mode), 1) << "loaded again with its kind: " << errorState().error();
        EXPECT_EQ(target_->memory, test::bytesAt(kBase, test::toolProgram().text()));
    }
}

TEST_F(PipelineTest, EventsAreHeldBackWhileTheLoadRuns) {
    if (!test::toolProgram().ok()) FAIL() << "gcc -m32 or objcopy is not usable here";
    ASSERT_EQ(loadFile(hexImage(), 7, 0), 1);
    // 1034 reaches the host while the load runs; the final event after it.
    EXPECT_EQ(loadingDuringEvent_, (std::vector<int>{1, 1}));
    EXPECT_EQ(takeEvents(), (Events{1034, 1010}));
}

TEST_F(PipelineTest, AdditionalBinaryDataKeepsTheSymbolsAndRaisesMemoryWritten) {
    ASSERT_EQ(SYMTAB_AddUserSym("kept", 0x1234), 1);
    const std::string bin = folder_.path("rom.bin");
    test::writeText(bin, "ROMDATA");
    // A raw binary carries no addresses, so the place comes in through the start argument: the 7
    // bytes go to 0x4000-0x4006.
    const std::uint32_t at = 0x4000;
    ASSERT_EQ(loadFile(bin, 8, 9, &at), 1) << errorState().error();
    // Adding data ends with 1009 where a program load ends with 1010.
    EXPECT_EQ(takeEvents(), (Events{1034, 1009}));
    EXPECT_TRUE(userSymbolKept());
    EXPECT_EQ(target_->memory, test::bytesAt(at, {'R', 'O', 'M', 'D', 'A', 'T', 'A'}));
    std::int32_t mode = 0;
    char stored[300] = {};
    ENV_Read_LoadFile(stored, sizeof stored, &mode);
    EXPECT_STRNE(stored, bin.c_str()) << "kind 8 records no load file";
}

TEST_F(PipelineTest, SymbolsOnlyLoadSendsNothingToTheTarget) {
    // The HEX reader has no image to fill in a symbols-only load.
    const std::string hex = folder_.path("a.hex");
    test::writeText(hex, ":00000001FF\n");
    // The same content, a lone end record, loads without error as kind 4; as kind 5 it is refused
    // with 1582.
    EXPECT_EQ(loadFile(hex, 5, 0), 0);
    EXPECT_EQ(errorState().error(), 1582u);
    // Narrower than asking for an empty transcript: other commands may appear, but no data record.
    for (const std::string& line : target_->transcript)
        EXPECT_EQ(line.find("record"), std::string::npos) << line;
}

TEST_F(PipelineTest, LongPathsAreKeptWhole) {
    std::string dir = folder_.path(std::string(120, 'd'));
    std::filesystem::create_directories(dir);
    dir += "/" + std::string(120, 'e');
    std::filesystem::create_directories(dir);
    const std::string hex = dir + "/image.hex";
    test::writeText(hex, ":0100000041BE\n:00000001FF\n");
    // Guards the test itself: the two directories, the slash between them and "/image.hex" make
    // 251 characters, and the fixture's folder has to supply the rest.
    ASSERT_GT(hex.size(), 260u);
    ASSERT_EQ(loadFile(hex, 4, 0), 1) << errorState().error();
    std::int32_t mode = 0;
    const char* path = nullptr;
    EVT_ChkLoadfile(&path, &mode);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path), hex);
}

TEST_F(PipelineTest, BlocksGoInAddressOrderAndTheLaterOfTwoWins) {
    const std::string hex = folder_.path("order.hex");
    // The file gives 0x2000 first, then 0x1000 twice, with 0x11 before 0x33. Sorting by address
    // must keep the file order of equal addresses: were the two swapped, 0x11 would be written
    // last and stay in memory.
    test::writeText(hex, ":0120000022BD\n:0110000011DE\n:0110000033BC\n:00000001FF\n");
    ASSERT_EQ(loadFile(hex, 4, 0), 1) << errorState().error();
    EXPECT_THAT(target_->transcript,
                ElementsAre("check stopped", "reset", "clear caches", "timeout 120", "begin",
                            "record 001000 1", "record 001000 1", "record 002000 1", "end",
                            "timeout 30", "disable breaks"));
    EXPECT_EQ(target_->memory, (test::ByteMap{{0x1000, 0x33}, {0x2000, 0x22}}));
}

TEST_F(PipelineTest, AnEmptyImageStillBeginsAndEndsTheDownload) {
    const std::string hex = folder_.path("empty.hex");
    test::writeText(hex, ":00000001FF\n");
    ASSERT_EQ(loadFile(hex, 4, 0), 1) << errorState().error();
    EXPECT_THAT(target_->transcript,
                ElementsAre("check stopped", "reset", "clear caches", "timeout 120", "begin",
                            "end", "timeout 30", "disable breaks"));
}

TEST_F(PipelineTest, UnknownKindLoadsAsAHexImage) {
    const std::string hex = folder_.path("a.hex");
    test::writeText(hex, ":0100000041BE\n:00000001FF\n");
    // A load notice can outlast the load that left it, so an earlier one is cleared first;
    // otherwise the check at the end could see a path that is not this load's.
    EVT_SetLoadfile(nullptr, 0);
    ASSERT_EQ(loadFile(hex, 42, 0), 1);
    EXPECT_EQ(takeEvents(), (Events{1034, 1010}));
    // Kind 7 leaves no load notice for the host.
    const char* path = nullptr;
    std::int32_t mode = -1;
    EVT_ChkLoadfile(&path, &mode);
    EXPECT_TRUE(path == nullptr || *path == '\0');
}

// The extension is what follows the last dot of the file name itself. In "dir.v2/prog" the dot
// belongs to the directory, so ".hex" is appended; cutting the whole path at its last dot would
// give "dir.hex".
TEST(AssemblerSet, SiblingFilesShareTheBaseName) {
    const AssemblerSet set = assemblerSetOf("/work/out/prog.a30");
    EXPECT_EQ(set.ieee, "/work/out/prog.ie");
    EXPECT_EQ(set.symbols, "/work/out/prog.sym");
    EXPECT_EQ(set.hex, "/work/out/prog.hex");
    EXPECT_EQ(assemblerSetOf("dir.v2/prog").hex, "dir.v2/prog.hex");
}

// ---- failures -----------------------------------------------------------

TEST_F(PipelineTest, MissingFileFailsWith1551AndNoEvent) {
    const std::string missing = folder_.path("none.hex");
    // Fails before the load is announced: there is no 1034, unlike with the unreadable and broken
    // files further down.
    EXPECT_EQ(loadFile(missing, 4, 0), 0);
    EXPECT_EQ(errorState().error(), 1551u);
    EXPECT_STREQ(errorState().text(0), missing.c_str());
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(PipelineTest, OpenSourceEditorRefusesTheLoad) {
    const std::string hex = folder_.path("a.hex");
    test::writeText(hex, ":00000001FF\n");
    SRCINFO_Edit_IncrementNumOfEdit();
    EXPECT_EQ(loadFile(hex, 4, 0), 0);
    // The count is taken down straight after the load and before the checks, so that the refusal
    // does not reach beyond this one call.
    SRCINFO_Edit_DecrementNumOfEdit();
    EXPECT_EQ(errorState().error(), 6801u);
    EXPECT_TRUE(takeEvents().empty());
}

// One row of the refused types. The name becomes part of the test's name, so it must be unique in
// the list and made of letters, digits and underscores, as GoogleTest requires.
struct UnreadableCase {
    const char* name;
    std::int32_t fileType;
};

class UnreadableFileType : public PipelineTest,
                           public ::testing::WithParamInterface<UnreadableCase> {};

// Types without a reader of their own here, and a raw binary without an
// address: 1552 after the tables were cleared.
TEST_P(UnreadableFileType, FailsWith1552AndEmptiesTheTables) {
    ASSERT_EQ(SYMTAB_AddUserSym("kept", 0x1234), 1);
    const std::string file = folder_.path("prog.x");
    test::writeText(file, "not read");
    // No start address is passed, and that is what makes type 9 fail here; with one, the same type
    // loads.
    EXPECT_EQ(loadFile(file, 4, GetParam().fileType), 0);
    EXPECT_EQ(errorState().error(), 1552u);
    EXPECT_STREQ(errorState().text(0), "");
    EXPECT_FALSE(userSymbolKept());
    // A failed program load sends 1009 after 1010, where a successful one stops at 1010.
    EXPECT_EQ(takeEvents(), (Events{1034, 1010, 1009}));
    EXPECT_EQ(LOAD_IsLoading(), 0);
}

INSTANTIATE_TEST_SUITE_P(Types, UnreadableFileType,
                         ::testing::Values(UnreadableCase{"Dwarf11", 2},
                                           UnreadableCase{"Stab", 4},
                                           UnreadableCase{"Sysrof", 6}, UnreadableCase{"Sauf", 7},
                                           UnreadableCase{"BinaryWithoutAddress", 9},
                                           UnreadableCase{"NotSet", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A well-formed DWARF 1.1 module made by the assembler is still refused by
// its file type, with the tables cleared.
TEST_F(PipelineTest, Dwarf11ModuleIsRefusedWith1552) {
    const std::string source = folder_.path("module.s");
    const std::string object = folder_.path("module.o");
    test::writeText(source,
                    ".section .debug,\"\",@progbits\n"
                    ".4byte 4\n"
                    ".section .line,\"\",@progbits\n"
                    ".4byte 8\n.4byte 0x1000\n");
    if (!test::run("as --32 -o '" + object + "' '" + source + "' 2>/dev/null"))
        FAIL() << "no 32-bit assembler here";
    ASSERT_EQ(SYMTAB_AddUserSym("kept", 0x1234), 1);
    EXPECT_EQ(loadFile(object, 4, 2), 0);
    EXPECT_EQ(errorState().error(), 1552u);
    EXPECT_STREQ(errorState().text(0), "");
    EXPECT_FALSE(userSymbolKept());
    EXPECT_EQ(RefDebugInfo::IsEmpty(), 1);
    EXPECT_EQ(takeEvents(), (Events{1034, 1010, 1009}));
}

TEST_F(PipelineTest, BrokenRecordFailsWith1554NamingTheLine) {
    const std::string hex = folder_.path("bad.hex");
    // The bytes of the second record add up to 0x44 (01 + 00 + 01 + 00 + 42), so its checksum
    // would have to be BC; FF makes it the broken line.
    test::writeText(hex, ":0100000041BE\n:0100010042FF\n:00000001FF\n");
    EXPECT_EQ(loadFile(hex, 4, 0), 0);
    EXPECT_EQ(errorState().error(), 1554u);
    EXPECT_THAT(errorState().text(0), ::testing::HasSubstr("2"));
    // The first record was good, yet nothing of it reached the target: the file is read to its end
    // before the download sends a piece.
    EXPECT_TRUE(target_->memory.empty());
    EXPECT_EQ(takeEvents(), (Events{1034, 1010, 1009}));
}

TEST_F(PipelineTest, FailedAdditionalDataKeepsTheLoadedSymbols) {
    ASSERT_EQ(SYMTAB_AddUserSym("kept", 0x1234), 1);
    const std::string hex = folder_.path("rom.hex");
    test::writeText(hex, ":0100000041BE\n");  // no end record
    EXPECT_EQ(loadFile(hex, 8, 0), 0);
    EXPECT_EQ(errorState().error(), 1554u);
    // A reader error with kind 4 clears the tables; with kind 8 they survive, and 1010 is absent
    // from the events.
    EXPECT_TRUE(userSymbolKept());
    EXPECT_EQ(takeEvents(), (Events{1034, 1009}));
    EXPECT_EQ(LOAD_IsLoading(), 0);
}

// A failed load that emptied the tables leaves no program named, the one
// loaded before included; one that kept them keeps its name.
TEST_F(PipelineTest, AFailedLoadNamesAProgramOnlyWhereItKeptTheTables) {
    const std::string good = folder_.path("good.hex");
    test::writeText(good, ":0100000041BE\n:00000001FF\n");
    const std::string broken = folder_.path("broken.hex");
    test::writeText(broken, ":0100000041BE\n");  // no end record
    struct Case {
        int kind;
        bool named;
    };
    for (const Case& row : {Case{4, false}, Case{8, true}}) {
        SCOPED_TRACE("kind " + std::to_string(row.kind));
        // The good load in both rounds puts a name in place, so there is one to lose with kind 4
        // and one to keep with kind 8.
        ASSERT_EQ(loadFile(good, 4, 0), 1);
        EXPECT_EQ(loadFile(broken, row.kind, 0), 0);
        const char* path = nullptr;
        std::int32_t mode = -1;
        EVT_ChkLoadfile(&path, &mode);
        if (row.named) EXPECT_STREQ(path, good.c_str());
        else EXPECT_EQ(path, nullptr) << path;
        takeEvents();
    }
}

TEST_F(PipelineTest, CancelDuringAReaderEndsWith1553) {
    std::string text;
    // The 200 records all write the same byte to address 0. Their number is what counts, as it
    // keeps the reader busy long enough to be cancelled midway.
    for (int i = 0; i < 200; ++i) text += ":0100000000FF\n";
    text += ":00000001FF\n";
    const std::string hex = folder_.path("long.hex");
    test::writeText(hex, text);
    ui_->cancelProgress(2);
    EXPECT_EQ(loadFile(hex, 4, 0), 0);
    // A cancel while reading gives 1553, one during the download 16203. The empty memory confirms
    // that the download was not reached.
    EXPECT_EQ(errorState().error(), 1553u);
    EXPECT_TRUE(target_->memory.empty());
    EXPECT_EQ(takeEvents(), (Events{1034, 1010, 1009}));
    EXPECT_EQ(LOAD_IsLoading(), 0);
}

TEST_F(PipelineTest, RefusedPieceResynchronisesAndRestoresTheTimeOut) {
    const std::string hex = folder_.path("a.hex");
    test::writeText(hex, ":0100000041BE\n:01200000429D\n:00000001FF\n");
    // The index counts from 0: the piece at 0x0000 is taken and the one at 0x2000 refused.
    target_->refuseRecord = 1;
    EXPECT_EQ(loadFile(hex, 4, 0), 0);
    // "resync" stands where "end" would have closed the frame, and "disable breaks" is absent, as
    // it follows a completed download. The time-out is put back all the same.
    EXPECT_THAT(target_->transcript,
                ElementsAre("check stopped", "reset", "clear caches", "timeout 120", "begin",
                            "record 000000 1", "record 002000 1", "resync", "timeout 30"));
    EXPECT_EQ(takeEvents(), (Events{1034, 1010, 1009}));
}

TEST_F(PipelineTest, RunningTargetRefusesTheDownload) {
    const std::string hex = folder_.path("a.hex");
    test::writeText(hex, ":0100000041BE\n:00000001FF\n");
    target_->running = true;
    EXPECT_EQ(loadFile(hex, 4, 0), 0);
    // The check for a stopped target comes first, so a refusal leaves nothing to undo: no reset
    // was sent and no time-out changed.
    EXPECT_THAT(target_->transcript, ElementsAre("check stopped"));
}

TEST_F(PipelineTest, AnExceptionLeavesTheLoaderIdleWithEventsOn) {
    ASSERT_EQ(SYMTAB_AddUserSym("kept", 0x1234), 1);
    const std::string hex = folder_.path("a.hex");
    test::writeText(hex, ":0100000041BE\n:00000001FF\n");
    target_->throwAtRecord = 0;
    EXPECT_EQ(loadFile(hex, 4, 0), 0);
    // The exception does not cross the export. It becomes a return of 0 and error 1552, with the
    // exception's own text as the parameter.
    EXPECT_EQ(errorState().error(), 1552u);
    EXPECT_STREQ(errorState().text(0), "link dropped");
    EXPECT_EQ(LOAD_IsLoading(), 0);
    EXPECT_FALSE(userSymbolKept());
    // The time-out went back although the download was left by an exception.
    EXPECT_EQ(target_->transcript.back(), "timeout 30");
    EXPECT_EQ(takeEvents(), (Events{1034, 1010, 1009}));
    // An event raised now must arrive as usual; had the hold from the failed load stayed on, this
    // one would be withheld.
    EVT_Happen(1013);
    EXPECT_EQ(takeEvents(), (Events{1013}));
    // The next load runs as usual.
    target_->throwAtRecord.reset();
    EXPECT_EQ(loadFile(hex, 4, 0), 1);
}

// ---- the emulator's download --------------------------------------------

TEST_F(PipelineTest, ThroughTheEmulatorTheResetVectorGivesTheStartAddress) {
    // With this setting the transcript has no "reset", and a "1F" command with the start address
    // follows the end of the frame.
    setting("INIT", "USE_EM9300", "1");
    const std::string hex = folder_.path("top.hex");
    // 8 bytes up to the top of the address space; the vector holds 0x123456.
    test::writeText(hex, ":020000FF00FF00\n:08FFF800000000005634120065\n:00000001FF\n");
    // The 8 bytes fill 0xFFFFF8-0xFFFFFF. The last four, 56 34 12 00 from 0xFFFFFC on, are read
    // lowest byte first and give 0x00123456, the value in the "1F" line.
    ASSERT_EQ(loadFile(hex, 4, 0), 1) << errorState().error();
    EXPECT_THAT(target_->transcript,
                ElementsAre("check stopped", "clear caches", "timeout 120", "begin",
                            "record FFFFF8 8", "end", "1F 123456", "timeout 30",
                            "disable breaks"));
}

// Cancel ends the download with 16203 after the piece under way, with or
// without the emulator: a block of three pieces (one 64 KB window each) is
// left after its first, and the end command closes the frame.
class DownloadCancel : public PipelineTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DownloadCancel, StopsAfterThePieceUnderWayWith16203) {
    setting("INIT", "USE_EM9300", GetParam());
    const std::string bin = folder_.path("three.bin");
    // 0x30000 bytes from 0x20000 on fill three windows, at 0x20000, 0x30000 and 0x40000, so two
    // pieces are still waiting when the cancel takes effect.
    test::writeText(bin, std::string(0x30000, 'x'));
    // Cancel is pressed once the download's own dialog is open.
    target_->onBegin = [this] { ui_->cancelProgress(); };
    const std::uint32_t at = 0x20000;
    EXPECT_EQ(loadFile(bin, 8, 9, &at), 0);
    EXPECT_EQ(errorState().error(), 16203u);
    std::vector<std::string> expected = {"check stopped", "clear caches", "timeout 120", "begin",
                                         "record 020000 65536", "end", "timeout 30"};
    // Without the emulator the target is reset right after the stop check; the rest of the
    // transcript is the same for both settings.
    if (std::string(GetParam()) == "0") expected.insert(expected.begin() + 1, "reset");
    EXPECT_EQ(target_->transcript, expected);
}

INSTANTIATE_TEST_SUITE_P(EmulatorOrNot, DownloadCancel, ::testing::Values("0", "1"));

// A program goes in frames of at most 256 KB, each ended (and answered)
// before the next begins: what the bar shows is what the target has taken.
TEST_F(PipelineTest, ABigProgramGoesInFramesOf256KB) {
    const std::string bin = folder_.path("five.bin");
    // 0x50000 bytes make five pieces of 0x10000. Four of them fill the first frame (4 x 64 KB =
    // 256 KB), and the fifth, at 0x60000, needs a begin and end of its own. The time-out is set
    // once for both frames.
    test::writeText(bin, std::string(0x50000, 'x'));
    const std::uint32_t at = 0x20000;
    ASSERT_EQ(loadFile(bin, 8, 9, &at), 1) << errorState().error();
    EXPECT_THAT(target_->transcript,
                ElementsAre("check stopped", "reset", "clear caches", "timeout 120", "begin", "record 020000 65536",
                            "record 030000 65536", "record 040000 65536", "record 050000 65536", "end", "begin",
                            "record 060000 65536", "end", "timeout 30", "disable breaks"));
    EXPECT_EQ(target_->memory.size(), 0x50000u);
}

// ---- file types chosen by the settings-driven load ------------------------

TEST(LoadFileTypes, KindAndExtensionChooseTheReader) {
    struct Case {
        std::int32_t kind;
        const char* path;
        std::int32_t configured;
        std::int32_t expected;
    };
    // For kinds 6 and 8 the extension decides, in upper or lower case: .hex gives 0, and the other
    // names, even one without an extension, give 1. Kind 7 gives 0 even for .mot. Kinds 4, 5 and 2
    // pass the configured type through, -1 included. The configured 3 is none of the types an
    // extension gives, so a row that wrongly used it would show.
    const Case cases[] = {
        {6, "prog.HEX", 3, 0}, {6, "prog.s", 3, 1},     {6, "prog", 3, 1},
        {8, "rom.Hex", 3, 0},  {8, "rom.mot", 3, 1},    {7, "prog.mot", 3, 0},
        {4, "prog.hex", 5, 5}, {5, "prog.abs", -1, -1}, {2, "prog.hex", 3, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileTypeFor(c.kind, c.path, c.configured), c.expected)
            << c.kind << " " << c.path;
}

}  // namespace
}  // namespace qel::core::loaders
