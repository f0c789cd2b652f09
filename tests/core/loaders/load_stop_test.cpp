// A STOP given while a load reads its file, in whichever phase, ends the
// load with 16203 before anything is downloaded: the ELF program with DWARF 2
// information the system's compiler built, through the real reader and its
// progress boxes, the memory images objcopy made of a program, and an
// IEEE-695 file's debug part. The STOP
// comes as a client's Stop_exe would, from a handler the box's pump
// delivers; a Cancel pressed on a box whose result a phase does not look at
// ends the load all the same (1553), and neither reaches the next load.
#include "core/api/load.h"
#include "core/loaders/load_cancel_flag.h"
#include "core/loaders/load_progress.h"
#include "core/target/error_state.h"
#include "ieee695_load_fixture.h"
#include "pipeline_fixture.h"
#include "platform/window/message_pump.h"
#include "platform/window/target_turn.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace qel::core::loaders {
namespace {

using test::kSectionsCrossType;

constexpr std::uint32_t kStopped = 16203;
constexpr std::uint32_t kCancelled = 1553;

// A pump that, the first time it runs under the box named by `text` (and
// `title`, where two boxes share a text), delivers `act` as a handler of the
// pump: what a client's call served inside the box does.
class PhasePump final : public win::MessagePump {
public:
    PhasePump(ui::RecordingUiServices& ui, std::string title, std::string text, std::function<void()> act)
        : ui_(ui), title_(std::move(title)), text_(std::move(text)), act_(std::move(act)) {
        win::setMessagePump(this);
    }
    ~PhasePump() override { win::setMessagePump(nullptr); }
    PhasePump(const PhasePump&) = delete;
    PhasePump& operator=(const PhasePump&) = delete;

    void pumpPending() override {
        if (fired_ || ui_.progressCount() == 0) return;
        const auto box = ui_.progress(ui_.progressCount() - 1);
        if (!box || !box->open || box->text != text_ || (!title_.empty() && box->title != title_)) return;
        fired_ = true;
        firedBox_ = ui_.progressCount() - 1;
        percentsBefore_ = box->percents.size();
        const win::EventDelivery delivery;
        act_();
    }
    bool queueEmpty() const override { return true; }
    bool fired() const { return fired_; }
    // The box it fired under, and the percentages that box had shown then.
    std::size_t firedBox() const { return firedBox_; }
    std::size_t percentsBefore() const { return percentsBefore_; }

private:
    ui::RecordingUiServices& ui_;
    std::string title_;
    std::string text_;
    std::function<void()> act_;
    bool fired_ = false;
    std::size_t firedBox_ = 0;
    std::size_t percentsBefore_ = 0;
};

struct Phase {
    const char* name;
    const char* title;  // empty: any
    const char* text;
};

// The reading phases of an ELF load, each with its own box, in order.
constexpr Phase kElfPhases[] = {
    {"section contents", "", "Reading the contents of the sections..."},
    {"section table", "Loading Section Information", "Loading information of the sections..."},
    {"symbols", "Loading Information", "Loading information of the sections..."},
    {"debugging information", "", "Loading the information for C/C++."},
    {"source lines", "", "Loading the Source Line information."},
    {"program image", "", "Reading the data for downloading..."},
};

class LoadStopTest : public test::PipelineTest {
protected:
    std::int32_t loadElf(const std::string& elf) {
        return LOAD_File(elf.c_str(), "", 4, 3, kSectionsCrossType, nullptr, 0, "", "Qelvar");
    }

    // Nothing went to the target: not even the download's begin.
    void expectNothingDownloaded() {
        EXPECT_TRUE(target_->memory.empty());
        for (const std::string& line : target_->transcript) {
            EXPECT_EQ(line.find("begin"), std::string::npos) << line;
            EXPECT_EQ(line.find("record"), std::string::npos) << line;
        }
    }

    // The program and its symbols are there after a whole load.
    void expectLoadedWhole(const std::string& elf) {
        target_->transcript.clear();
        target_->memory.clear();
        takeEvents();
        ASSERT_EQ(loadElf(elf), 1) << errorState().error();
        EXPECT_FALSE(target_->memory.empty());
        std::uint32_t mainAddress = 0;
        EXPECT_EQ(LOAD_SymToVal(0, "main", &mainAddress), 1);
    }
};

TEST_F(LoadStopTest, AStopInAnyReadingPhaseOfAnElfLoadEndsItWith16203AndDownloadsNothing) {
    const std::string elf = test::dwarfProgram();
    if (elf.empty()) FAIL() << "gcc -m32 is not usable here";
    for (const Phase& phase : kElfPhases) {
        SCOPED_TRACE(phase.name);
        target_->transcript.clear();
        target_->memory.clear();
        takeEvents();
        std::optional<win::StopOutcome> outcome;
        {
            PhasePump pump(*ui_, phase.title, phase.text, [&] { outcome = win::requestStop(); });
            EXPECT_EQ(loadElf(elf), 0);
            ASSERT_TRUE(pump.fired()) << "the phase showed no box";
        }
        EXPECT_EQ(outcome, win::StopOutcome::Bound);
        EXPECT_EQ(errorState().error(), kStopped);
        expectNothingDownloaded();
        EXPECT_EQ(takeEvents(), (std::vector<std::intptr_t>{1034, 1010, 1009}));
        EXPECT_EQ(LOAD_IsLoading(), 0);
        std::uint32_t mainAddress = 0;
        EXPECT_EQ(LOAD_SymToVal(0, "main", &mainAddress), 0) << "the stopped load left its symbols";
        expectLoadedWhole(elf);
    }
}

// A Cancel pressed on any reading phase's box, also one whose phase reads
// on to its end, ends the load before the download.
TEST_F(LoadStopTest, ACancelInAnyReadingPhaseOfAnElfLoadEndsItWith1553AndDownloadsNothing) {
    const std::string elf = test::dwarfProgram();
    if (elf.empty()) FAIL() << "gcc -m32 is not usable here";
    for (const Phase& phase : kElfPhases) {
        SCOPED_TRACE(phase.name);
        target_->transcript.clear();
        target_->memory.clear();
        {
            PhasePump pump(*ui_, phase.title, phase.text, [&] { ui_->cancelProgress(); });
            EXPECT_EQ(loadElf(elf), 0);
            ASSERT_TRUE(pump.fired()) << "the phase showed no box";
        }
        EXPECT_EQ(errorState().error(), kCancelled);
        expectNothingDownloaded();
        expectLoadedWhole(elf);
    }
}

// A load inside a command line that goes on after it: a STOP the load took
// is the line's as well, which sees it once the load has returned and ends
// instead of running its next command. A Cancel of the work ends the load
// alone.
TEST_F(LoadStopTest, AStopALoadTookIsStillTheLinesAroundItAndACancelIsNot) {
    const std::string elf = test::dwarfProgram();
    if (elf.empty()) FAIL() << "gcc -m32 is not usable here";
    struct Case {
        const char* name;
        const Phase& phase;
        std::function<void()> give;
        std::uint32_t error;
        bool lineStops;
    };
    const Case cases[] = {
        {"a STOP while the sections are read", kElfPhases[0], [] { win::requestStop(); }, kStopped, true},
        {"a STOP while the source lines are read", kElfPhases[4], [] { win::requestStop(); }, kStopped, true},
        {"a Cancel of the work", kElfPhases[0], [] { win::requestStopOfWork(); }, kCancelled, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const win::TargetTurn line;
        ASSERT_TRUE(line);
        {
            PhasePump pump(*ui_, c.phase.title, c.phase.text, c.give);
            EXPECT_EQ(loadElf(elf), 0);
            ASSERT_TRUE(pump.fired()) << "the phase showed no box";
        }
        EXPECT_EQ(errorState().error(), c.error);
        EXPECT_EQ(win::stopRequested(), c.lineStops)
            << (c.lineStops ? "the line never hears of the STOP the load took" : "the Cancel reached the line");
    }
}

// The memory-image readers: Intel HEX, S-records and a raw binary file.
TEST_F(LoadStopTest, AStopWhileAMemoryImageIsReadEndsTheLoadWith16203AndDownloadsNothing) {
    if (!test::toolProgram().ok()) FAIL() << "gcc -m32 or objcopy is not usable here";
    const std::string hex = test::toolProgram().convert("-O ihex -j .text", "stop.hex");
    const std::string srec = test::toolProgram().convert("-O srec -j .text", "stop.mot");
    const std::string bin = test::toolProgram().convert("-O binary -j .text", "stop.bin");
    const std::uint32_t at = 0x4000;
    struct Case {
        const char* text;
        std::function<std::int32_t()> load;
    };
    const Case cases[] = {
        {"Loading the Hexadecimal Object File.",
         [&] { return LOAD_File(hex.c_str(), "", 6, 0, -1, nullptr, 0, "", "Qelvar"); }},
        {"Reading the S-Records...", [&] { return LOAD_File(srec.c_str(), "", 6, 1, -1, nullptr, 0, "", "Qelvar"); }},
        {"Reading the binary data...", [&] { return LOAD_File(bin.c_str(), "", 8, 9, -1, &at, 0, "", "Qelvar"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        target_->transcript.clear();
        target_->memory.clear();
        {
            PhasePump pump(*ui_, "", c.text, [] { win::requestStop(); });
            EXPECT_EQ(c.load(), 0);
            ASSERT_TRUE(pump.fired()) << "the reader showed no box";
        }
        EXPECT_EQ(errorState().error(), kStopped);
        expectNothingDownloaded();
        target_->transcript.clear();
        ASSERT_EQ(c.load(), 1) << "the next load: " << errorState().error();
        EXPECT_FALSE(target_->memory.empty());
        target_->memory.clear();
    }
}

// The IEEE-695 reader's debug part, its one box; the same file loads
// whole once no STOP comes.
using Ieee695LoadStop = test::Ieee695LoadTest;

TEST_F(Ieee695LoadStop, AStopWhileTheDebugPartIsReadEndsTheLoadWith16203) {
    test::Ieee695Debug debug;
    debug.typeBlock("m1");
    debug.ty(0x100, '!');
    debug.number(0);
    debug.end();
    {
        PhasePump pump(*ui_, "", "Loading the debug infomation.", [] { win::requestStop(); });
        EXPECT_EQ(loadDebug(debug), 0);
        ASSERT_TRUE(pump.fired()) << "the debug part showed no box";
    }
    EXPECT_EQ(error(), kStopped);
    EXPECT_TRUE(tablesEmpty());
    EXPECT_EQ(loadDebug(debug), 1) << error() << " " << errorText();
}

// A phase that took a STOP reads no further: its box shows the update the
// STOP came in and no other, and no later phase opens a box. Each phase is
// looked at alone, because a later phase's box would end the load all the
// same and hide a phase that reads on.
TEST_F(LoadStopTest, APhaseThatTookAStopReadsNoFurtherAndNoLaterPhaseStarts) {
    const std::string elf = test::dwarfProgram();
    if (elf.empty()) FAIL() << "gcc -m32 is not usable here";
    for (const Phase& phase : kElfPhases) {
        SCOPED_TRACE(phase.name);
        const std::size_t boxesBefore = ui_->progressCount();
        PhasePump pump(*ui_, phase.title, phase.text, [] { win::requestStop(); });
        EXPECT_EQ(loadElf(elf), 0);
        ASSERT_TRUE(pump.fired()) << "the phase showed no box";
        ASSERT_GE(pump.firedBox(), boxesBefore);
        const auto box = ui_->progress(pump.firedBox());
        ASSERT_TRUE(box);
        EXPECT_EQ(box->percents.size(), pump.percentsBefore() + 1) << "the phase read on after the STOP";
        for (std::size_t later = pump.firedBox() + 1; later < ui_->progressCount(); ++later)
            ADD_FAILURE() << "a later phase started: " << ui_->progress(later)->text;
        EXPECT_EQ(errorState().error(), kStopped);
    }
}

// Within a load, a box that opens after a STOP was taken keeps it: its
// first update fails with 16203, whatever the phase before did with its own
// box's answer. Once the load has ended a box starts clear.
TEST_F(LoadStopTest, ABoxOpenedInALoadAfterAStopKeepsIt) {
    {
        // What a load holds: the target's turn, to which a STOP is bound, and
        // its cancel state.
        const win::TargetTurn turn;
        const LoadCancelScope load;
        {
            LoadProgress first(10, "Loading Assembler Information", "Reading the contents of the sections...");
            PhasePump pump(*ui_, "", "Reading the contents of the sections...", [] { win::requestStop(); });
            EXPECT_FALSE(first.Update(1));
            ASSERT_TRUE(pump.fired());
        }
        errorState().clear();
        LoadProgress later(10, "Loading Section Information", "Loading information of the sections...");
        EXPECT_FALSE(later.Update(1)) << "the later box lost the STOP";
        EXPECT_EQ(errorState().error(), kStopped);
    }
    errorState().clear();
    LoadProgress next(10, "Loading Section Information", "Loading information of the sections...");
    EXPECT_TRUE(next.Update(1));
    EXPECT_EQ(errorState().error(), 0u);
}

}  // namespace
}  // namespace qel::core::loaders
