/*
 * Drives the program window's logic with a real source view on top of the fake core, while the
 * main window, profile, loader and second-start messages are replaced by lambdas that record what
 * was asked. A test sets the answers in the fixture's members and the fake, calls a reaction, such
 * as a stop, a finished load or a hand-over, and then checks the view's mode and position next to
 * the recorded calls. ProgramViewModel::reloadInProgress is static and so shared between tests; a
 * test that raises it must leave it false.
 */
#include "host/srcwin/program_view_model.h"
#include "tests/host/srcwin/fake_core_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

namespace {

using qel::host::HandOverReply;
using qel::srcwin::kDisasmMode;
using qel::srcwin::kMixMode;
using qel::srcwin::kSourceMode;
using qel::srcwin::ProgramViewModel;
using qel::srcwin::SourceViewModel;
using qel::test::fakeCore;

// scene.c's lines 3 and 4 hold code at 0x100 and 0x104 in `tick`
// (0x100-0x10F); `table` (0x200-0x20F) has no lines.
class ProgramViewModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        qel::test::resetFakeCore();
        // mkdtemp writes the unique name over the X's, so the pattern has to be a writable array
        // and not a literal.
        char pattern[] = "/tmp/qelvar-prgview-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::ofstream out(dir_ / "scene.c");
        for (int i = 1; i <= 40; ++i) out << "line " << i << "\n";
        out.close();
        auto& core = fakeCore();
        core.fullPath = (dir_ / "scene.c").string();
        core.objects = {{"tick", 0x100, 0x10F}, {"table", 0x200, 0x20F}};
        core.lineToAddr = {{3, 0x100}, {4, 0x104}, {30, 0x108}};
        core.addrToLine = {{0x100, 3}, {0x104, 4}, {0x108, 30}};
        for (std::uint32_t a = 0x100; a < 0x110; a += 4) core.instructionLength[a] = 4;
        for (std::uint32_t a = 0x200; a < 0x210; a += 2) core.instructionLength[a] = 2;
        core.labels = {{"tick", 0x100}, {"table", 0x200}, {"late", 0x108}};
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
    // Must stay above view_ and program_: members are built in the order they are declared, and
    // both take this one.
    qel::host::CoreFunctions core_ = qel::test::fakeCoreFunctions();
    std::int32_t keep_ = 0;
    std::string symbol_;
    bool running_ = false;
    // The ports refer to members through `this`, so running_ and errors_ are looked up at the call
    // and a test can change them after the view is built.
    SourceViewModel view_{core_,
                          [this] {
                              qel::srcwin::SourceViewPorts p;
                              p.showError = [this] { ++errors_; };
                              p.lineMax = [] { return 10; };
                              p.running = [this] { return running_; };
                              return p;
                          }(),
                          64};
    int errors_ = 0;
    // What the program window asked of the main window and the loader.
    std::string title_ = "(none)";
    std::vector<std::pair<std::string, std::int32_t>> recent_;
    // Profile values by `section/key`; a missing number gives the caller's fallback, a missing
    // string an empty one.
    std::map<std::string, std::int32_t> ints_;
    std::map<std::string, std::string> strings_;
    std::vector<std::string> asked_;
    bool answerYes_ = false;
    int autoLoads_ = 0;
    std::int32_t loadResult_ = 1;
    std::vector<std::pair<std::string, std::int32_t>> loads_;
    std::vector<std::pair<qel::host::HandOverReply, std::size_t>> answers_;
    bool editPending_ = false;
    // Each edit opened, with what was loaded by then.
    std::vector<std::size_t> editsOpened_;
    std::string handOver_;
    int activated_ = 0;
    int combosCleared_ = 0;

    qel::srcwin::ProgramViewPorts ports() {
        qel::srcwin::ProgramViewPorts p;
        p.setDispMode = [this](std::int32_t m) { view_.SetDispMode(m); };
        p.viewPC = [this] {
            // The tests change fakeCore().pc, so the view reads it anew before its own copy is
            // used.
            view_.readPc();
            view_.ChgViewPC(view_.pc());
        };
        p.chgViewSource = [this](const char* f, std::int32_t t) { return view_.ChgViewSource(f, t); };
        p.chgViewAddr = [this](std::uint32_t a) { return view_.ChgViewAddr(a); };
        p.keepDispMode = [this] { return keep_; };
        p.startupSymbol = [this] { return symbol_; };
        p.profileInt = [this](const char* section, const char* key, std::int32_t fallback) {
            const auto found = ints_.find(std::string(section) + "/" + key);
            return found == ints_.end() ? fallback : found->second;
        };
        p.profileString = [this](const char* section, const char* key) {
            return strings_[std::string(section) + "/" + key];
        };
        p.setTitleFile = [this](const std::string& t) { title_ = t; };
        p.activateMain = [this] { ++activated_; };
        p.addRecent = [this](const std::string& f, std::int32_t m) { recent_.emplace_back(f, m); };
        p.clearComboLists = [this] { ++combosCleared_; };
        p.askReload = [this](const std::string& path) {
            asked_.push_back(path);
            return answerYes_;
        };
        p.autoLoad = [this] {
            ++autoLoads_;
            return loadResult_;
        };
        p.loadFile = [this](const std::string& f, std::int32_t kind) {
            loads_.emplace_back(f, kind);
            return loadResult_;
        };
        p.takeEditRequest = [this] { return editPending_; };
        p.openEditFile = [this] { editsOpened_.push_back(loads_.size()); };
        p.handOverLoadFile = [this] { return handOver_; };
        // With what was loaded by then: the answer comes before the work.
        p.answerHandOver = [this](qel::host::HandOverReply reply) { answers_.emplace_back(reply, loads_.size()); };
        return p;
    }
    ProgramViewModel program_{core_, view_, ports()};
};

TEST_F(ProgramViewModelTest, AStopReturnsToTheChosenModeOnlyWhenKeepDispModeAsks) {
    struct Case {
        const char* name;
        std::int32_t keep;
        std::int32_t menuMode;
        std::int32_t modeBefore;
        std::uint32_t pc;
        std::int32_t modeAfter;
    };
    const Case cases[] = {
        {"fallen back to disassembly, now in source, mixed chosen", 1, kMixMode, kDisasmMode, 0x104, kMixMode},
        {"the same without the setting", 0, kMixMode, kDisasmMode, 0x104, kDisasmMode},
        {"mixed, source chosen", 1, kSourceMode, kMixMode, 0x104, kSourceMode},
        {"disassembly, no source line at the stop", 1, kSourceMode, kDisasmMode, 0x204, kDisasmMode},
        {"source mode falls back where there is no source", 0, kSourceMode, kSourceMode, 0x204, kDisasmMode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keep_ = c.keep;
        program_.menuMode = c.menuMode;
        view_.SetDispMode(c.modeBefore);
        fakeCore().pc = c.pc;
        view_.selectedAddressValid = true;
        program_.StopReaction();
        EXPECT_EQ(view_.displayMode(), c.modeAfter);
        EXPECT_FALSE(view_.selectedAddressValid);
        EXPECT_EQ(view_.pc(), c.pc);
    }
}

TEST_F(ProgramViewModelTest, ALoadRemovesBreaksWhereTheTargetAsksAndShowsTheStartUpSymbol) {
    fakeCore().pc = 0x200;
    struct Case {
        const char* symbol;
        std::int32_t mode;
        std::int32_t top;   // line, or address in disassembly mode
    };
    const Case cases[] = {
        {"tick", kSourceMode, 2},      // its line, 3, on the second row
        {"late", kSourceMode, 29},
        {"table", kDisasmMode, 0x200},  // a label without a source line
        {"nothing", kDisasmMode, 0x200},  // unknown: the program counter
        {"", kDisasmMode, 0x200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        symbol_ = c.symbol;
        fakeCore().marks = {{0x104, "B"}};
        // Service 1031 decides over the breaks: with 1 the load clears the marks; with 0, tried
        // after the loop, they stay.
        fakeCore().services[1031] = 1;
        program_.LoadReaction();
        EXPECT_TRUE(fakeCore().marks.empty());
        // LoadFinished puts the view back in source mode, so the symbol is shown after it, or its
        // disassembly result would be lost.
        program_.LoadFinished();
        program_.ShowStartupSymbol();
        EXPECT_EQ(view_.displayMode(), c.mode);
        if (c.mode == kSourceMode) EXPECT_EQ(view_.topLine(), c.top);
        else EXPECT_EQ(view_.topAddress(), std::uint32_t(c.top));
    }
    fakeCore().services[1031] = 0;
    fakeCore().marks = {{0x104, "B"}};
    program_.LoadReaction();
    EXPECT_EQ(fakeCore().marks.size(), 1u);
}

TEST_F(ProgramViewModelTest, AStartUpSymbolWhoseSourceIsGoneSaysSoOnce) {
    // The label's line, then its address, both in the gone file.
    fakeCore().pc = 0x200;
    symbol_ = "tick";
    // The core still gives this path, so opening the source fails both by line and by address. Two
    // tries give one message, and the view then shows 0x100 in disassembly.
    std::filesystem::remove(dir_ / "scene.c");
    program_.LoadFinished();
    program_.ShowStartupSymbol();
    EXPECT_EQ(errors_, 1);
    EXPECT_EQ(view_.displayMode(), kDisasmMode);
    EXPECT_EQ(view_.topAddress(), 0x100u);
    // The next try, outside that reaction, is said again.
    EXPECT_EQ(view_.ChgViewSource((dir_ / "scene.c").c_str(), 1), 0);
    EXPECT_EQ(errors_, 2);
}

TEST_F(ProgramViewModelTest, ARequestedLineIsSelectedWholeAndALineWithoutCodeKeepsTheRequestsAddress) {
    program_.RequestReaction(4, "scene.c", 0x999);
    EXPECT_EQ(view_.displayMode(), kSourceMode);
    EXPECT_EQ(view_.selectionLine, 4);
    EXPECT_EQ(view_.selectionColumn, 0);
    EXPECT_EQ(view_.selectionLength, 1024);
    EXPECT_TRUE(view_.selectedAddressValid);
    EXPECT_EQ(view_.selectedAddress, 0x104u);
    program_.RequestReaction(5, "scene.c", 0x104);
    EXPECT_EQ(view_.selectionLine, 5);
    EXPECT_EQ(view_.selectedAddress, 0x104u);
    // A file that cannot be read: the address in disassembly mode.
    fakeCore().fullPath.clear();
    program_.RequestReaction(9, "gone.c", 0x208);
    EXPECT_EQ(view_.displayMode(), kDisasmMode);
    EXPECT_EQ(view_.topAddress(), 0x208u);
    EXPECT_EQ(view_.selectedAddress, 0x208u);
}

TEST_F(ProgramViewModelTest, AFinishedLoadRecordsTheFileTitlesTheMainWindowAndResetsAsTheSettingsSay) {
    const std::string program = (dir_ / "scene.abs").string();
    std::ofstream(program) << "image";
    struct Case {
        const char* name;
        std::string file;
        std::int32_t kind;
        std::int32_t resetAfterLoad;
        int resets;
        bool recorded;
    };
    // `recorded` covers both the recent list and the time-stamp entry: they need a file on disk,
    // while the title is set in every row. The reset follows the setting except for kind 2, and it
    // happens even when the file is gone or not named.
    const Case cases[] = {
        {"a program file", program, 4, 1, 1, true},
        {"kind 2 keeps the target as it is", program, 2, 1, 0, true},
        {"the setting off", program, 4, 0, 0, true},
        {"a file gone from the disk", (dir_ / "gone.abs").string(), 4, 1, 1, false},
        {"no file named", "", 4, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakeCore().loadedFile = c.file;
        fakeCore().loadKind = c.kind;
        fakeCore().resets = 0;
        fakeCore().loadInfo.clear();
        recent_.clear();
        ints_["INIT/RESET_AFTER_LOAD"] = c.resetAfterLoad;
        // The load mode, 3, goes with the file into the recent list; it is not the load kind,
        // which goes to the time-stamp entry.
        ints_["OTHER/LOADMODE"] = 3;
        // Starts from the opposite of what is expected: flag up, disassembly mode, a valid
        // selection. LoadFinished has to undo all three.
        ProgramViewModel::reloadInProgress = true;
        view_.SetDispMode(kDisasmMode);
        view_.selectedAddressValid = true;
        program_.LoadFinished();
        EXPECT_EQ(title_, c.file);
        EXPECT_EQ(fakeCore().resets, c.resets);
        EXPECT_FALSE(ProgramViewModel::reloadInProgress);
        EXPECT_FALSE(view_.selectedAddressValid);
        EXPECT_EQ(view_.displayMode(), kSourceMode);
        if (c.recorded) {
            ASSERT_EQ(recent_.size(), 1u);
            EXPECT_EQ(recent_[0], std::make_pair(c.file, std::int32_t{3}));
            EXPECT_EQ(fakeCore().loadInfo, std::vector<std::string>{c.file + ":" + std::to_string(c.kind)});
        } else {
            EXPECT_TRUE(recent_.empty());
            EXPECT_TRUE(fakeCore().loadInfo.empty());
        }
    }
}

TEST_F(ProgramViewModelTest, AChangedProgramFileIsOfferedForReloadByTheDownloadKind) {
    const std::string program = (dir_ / "scene.abs").string();
    std::ofstream(program) << "image";
    // The file's own time is the base for loadTime, so the test does not depend on the clock or on
    // time passing.
    struct stat status {};
    ASSERT_EQ(::stat(program.c_str(), &status), 0);
    strings_["OTHER/LOADFILE"] = program;
    struct Case {
        const char* name;
        bool loaded;
        std::int32_t type;
        bool yes;
        std::int32_t result;
        std::size_t asked;
        int autoLoads;
        int errors;
    };
    // Kind 0 asks first and reloads on yes, kind 1 reloads at once, and 2 stands for the kinds
    // that do neither. With no program loaded the changed file is ignored even for kind 1. A
    // failed reload is told by a result of 0 and shows one error.
    const Case cases[] = {
        {"asked, declined", true, 0, false, 1, 1, 0, 0},
        {"asked, reloaded", true, 0, true, 1, 1, 1, 0},
        {"reloaded without asking", true, 1, false, 1, 0, 1, 0},
        {"a failed reload shows the error", true, 1, false, 0, 0, 1, 1},
        {"any other kind does nothing", true, 2, false, 1, 0, 0, 0},
        {"no program loaded", false, 1, false, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakeCore().loadedFile = c.loaded ? program : "";
        fakeCore().autoDownLoadType = c.type;
        answerYes_ = c.yes;
        loadResult_ = c.result;
        asked_.clear();
        autoLoads_ = 0;
        errors_ = 0;
        // Ten seconds before the file's time makes the file look changed since the load.
        program_.loadTime = status.st_mtime - 10;
        program_.ReloadCheck();
        EXPECT_EQ(asked_.size(), c.asked);
        EXPECT_EQ(autoLoads_, c.autoLoads);
        EXPECT_EQ(errors_, c.errors);
        // The flag has to be down again after a failed reload too, or later reloads would be
        // blocked.
        EXPECT_FALSE(ProgramViewModel::reloadInProgress);
    }
    // A declined reload is not offered again for the same version.
    fakeCore().loadedFile = program;
    fakeCore().autoDownLoadType = 0;
    answerYes_ = false;
    asked_.clear();
    program_.loadTime = status.st_mtime - 10;
    // The first check asks and is declined; the second meets the same file time and stays silent,
    // so one question is counted.
    program_.ReloadCheck();
    program_.ReloadCheck();
    EXPECT_EQ(asked_.size(), 1u);
    // An unchanged file is not offered.
    program_.loadTime = status.st_mtime;
    fakeCore().autoDownLoadType = 1;
    autoLoads_ = 0;
    program_.ReloadCheck();
    EXPECT_EQ(autoLoads_, 0);
}

// A second start's source opens whatever becomes of its program, and after
// the program is loaded, as at a start with both.
TEST_F(ProgramViewModelTest, AHandOverOpensItsSourceAndLoadsOnlyWhenTheTargetAndTheLoaderAreFree) {
    const std::string program = (dir_ / "scene.abs").string();
    std::ofstream(program) << "image";
    struct Case {
        const char* name;
        bool edit;
        bool busyLoading;
        bool running;
        std::string path;
        std::int32_t result;
        std::vector<std::size_t> edits;  // each with the loads made before it
        std::size_t loads;
        int errors;
        HandOverReply answer;
    };
    using R = HandOverReply;
    // In braces these are one-element lists, not sizes: `before` is one edit opened with no load
    // made, `after` one opened when one load was done, `none` no edit at all.
    const std::vector<std::size_t> none, before{0}, after{1};
    // The reply follows what blocks the load: a load under way, a running target, a path too long
    // or a file that cannot be opened. A slash and 2047 letters make 2048 characters, one over the
    // limit. An empty path is Taken, as there is nothing to refuse. A refused program does not
    // hold back the source: those rows with an edit request still expect `before`.
    const Case cases[] = {
        {"an edit request alone", true, false, false, "", 1, before, 0, 0, R::Taken},
        {"an edit request with a program", true, false, false, program, 1, after, 1, 0, R::Taken},
        {"an edit request with a program that fails", true, false, false, program, 0, after, 1, 1, R::Taken},
        {"an edit request with a program while the target runs", true, false, true, program, 1, before, 0, 0,
         R::TargetRuns},
        {"an edit request with a program while a load is under way", true, true, false, program, 1, before, 0, 0,
         R::LoadUnderWay},
        {"an edit request with a path over 2047 characters", true, false, false, "/" + std::string(2047, 'p'), 1,
         before, 0, 0, R::PathTooLong},
        {"a load", false, false, false, program, 1, none, 1, 0, R::Taken},
        {"a failed load shows the error", false, false, false, program, 0, none, 1, 1, R::Taken},
        {"while a load is under way", false, true, false, program, 1, none, 0, 0, R::LoadUnderWay},
        {"while the target runs", false, false, true, program, 1, none, 0, 0, R::TargetRuns},
        {"a path over 2047 characters", false, false, false, "/" + std::string(2047, 'p'), 1, none, 0, 0,
         R::PathTooLong},
        {"nothing to load", false, false, false, "", 1, none, 0, 0, R::Taken},
        // Not loaded, its sender told so, and the file's error shown; the
        // source opens all the same.
        {"a file that is not there", false, false, false, (dir_ / "gone.abs").string(), 1, none, 0, 1,
         R::CannotOpen},
        {"a folder", false, false, false, dir_.string(), 1, none, 0, 1, R::CannotOpen},
        {"an edit request with a program that is not there", true, false, false, (dir_ / "gone.abs").string(), 1,
         before, 0, 1, R::CannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editPending_ = c.edit;
        ProgramViewModel::reloadInProgress = c.busyLoading;
        running_ = c.running;
        handOver_ = c.path;
        loadResult_ = c.result;
        editsOpened_.clear();
        loads_.clear();
        answers_.clear();
        errors_ = 0;
        activated_ = 0;
        program_.HandOver();
        EXPECT_EQ(activated_, 1) << "every hand-over brings the desktop to the front";
        EXPECT_EQ(editsOpened_, c.edits);
        ASSERT_EQ(loads_.size(), c.loads);
        if (c.loads) {
            EXPECT_EQ(loads_[0], std::make_pair(c.path, std::int32_t{4}));
        }
        EXPECT_EQ(errors_, c.errors);
        if (c.answer == R::CannotOpen) {
            // A file that cannot be opened is reported through the core's error, with the path as
            // its text, so that the message can name it.
            EXPECT_EQ(fakeCore().errorId, 1551u);
            EXPECT_EQ(fakeCore().errorText, c.path) << "the error shown does not name the file";
        }
        // HandOver leaves the flag as it found it: it neither ends a load that was under way nor
        // keeps it raised after its own, even one that failed.
        EXPECT_EQ(ProgramViewModel::reloadInProgress, c.busyLoading);
        // One answer, before any work.
        ASSERT_EQ(answers_.size(), 1u);
        EXPECT_EQ(answers_[0].first, c.answer);
        // Zero even in the rows that load afterwards, so the sender does not wait for the load.
        EXPECT_EQ(answers_[0].second, 0u);
    }
}

TEST_F(ProgramViewModelTest, TheLayoutWrittenIsTheStartLayoutOfEverySourceView) {
    // Nothing has been flipped yet, so this writes the starting layout, in the order source,
    // disassembly, mixed.
    program_.WriteLayout();
    EXPECT_EQ(fakeCore().layoutWritten, (std::vector<std::int32_t>{1, 6, 7}));
    view_.SetDispMode(kSourceMode);
    // Flips work on the mode shown, which is why SetDispMode comes first. Two flips in source mode
    // turn its number from 1 to 2, one in mixed mode turns 7 into 3, and disassembly keeps its 6.
    view_.FlipLayout(qel::srcwin::kGroupAddress);
    view_.FlipLayout(qel::srcwin::kGroupLine);
    view_.SetDispMode(kMixMode);
    view_.FlipLayout(qel::srcwin::kGroupCode);
    program_.WriteLayout();
    EXPECT_EQ(fakeCore().layoutWritten, (std::vector<std::int32_t>{2, 6, 3}));
    // Read back, mixed mode's object code follows disassembly mode's.
    SourceViewModel next{core_, {}, 64};
    // The layout array holds three entries for each group, one per mode, so group times 3 plus
    // mode is the index. The code group was flipped in mixed mode before the write, yet the new
    // view has 1 there.
    EXPECT_EQ(next.layout[qel::srcwin::kGroupCode * 3 + kMixMode], 1);
}

TEST_F(ProgramViewModelTest, ALoadBeginningBlocksReloadsUnlessSourcesAreEdited) {
    program_.LoadBegins(true);
    EXPECT_TRUE(ProgramViewModel::reloadInProgress);
    EXPECT_EQ(combosCleared_, 1);
    // Lowered by hand, so that the next call can show it leaves the flag and the combo lists
    // alone; this also keeps the static flag from reaching other tests.
    ProgramViewModel::reloadInProgress = false;
    program_.LoadBegins(false);
    EXPECT_FALSE(ProgramViewModel::reloadInProgress);
    EXPECT_EQ(combosCleared_, 1);
}

}  // namespace
