// The RAM monitor's samples against qelvarsim: what each call reads, which
// bytes count as changed, and the refusals outside the area.
#include "tests/host/frame/frame_target_fixture.h"

#include "host/datawin/rram/rram_data.h"
#include "host/datawin/rram/rram_sampler.h"
#include "host/frame/app/core_functions.h"

#include "core/api/in1.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace qel::host::test {
namespace {

using qel::test::framesSent;
using qel::test::resetFramesSent;

// Reads a sample back through CRramData one address at a time, so that a test can compare a whole
// range in one expectation. GetData and IsChanged answer from the sample already taken, while peek
// and poke of the base fixture work on the target's memory. A poke therefore shows up only after
// the next sample.
class RramDataTest : public FrameTargetTest {
protected:
    std::vector<std::uint8_t> bytes(const CRramData& data, std::uint32_t from, std::uint32_t count) {
        std::vector<std::uint8_t> out;
        for (std::uint32_t a = from; a < from + count; ++a) out.push_back(data.GetData(a));
        return out;
    }
    // Draws the change flags as a row of marks, 'x' for changed and '.' for not, so a failed
    // comparison shows which byte is off.
    std::string changed(const CRramData& data, std::uint32_t from, std::uint32_t count) {
        std::string out;
        for (std::uint32_t a = from; a < from + count; ++a) out += data.IsChanged(a) ? 'x' : '.';
        return out;
    }
};

TEST_P(RramDataTest, SamplesAndChanges) {
    ASSERT_TRUE(connect({}));
    CRramData data(coreFunctions());
    ASSERT_GE(data.Size(), 64u);
    const std::uint32_t base = data.AreaBase();
    // Eight different values, so that a byte read from the wrong address would not match by
    // chance.
    poke(base, {1, 2, 3, 4, 5, 6, 7, 8});

    struct Step {
        const char* what;
        std::uint32_t length;  // data length command
        std::uint8_t poke2;    // written at base + 2 before the sample
        const char* marks;     // IsChanged over base .. base + 7
    };
    // The steps build on each other: each sample is compared with the one before it, so their
    // order matters. Going from 3 to 9 marks only base + 2, repeating 9 marks nothing, and 10
    // marks it again.
    const Step steps[] = {
        {"first sample after SetWindow: all changed", rram_length::kByte, 3, "xxxxxxxx"},
        {"second sample, one byte differs", rram_length::kByte, 9, "..x....."},
        {"words read the same bytes", rram_length::kWord, 9, "........"},
        {"long words too", rram_length::kLword, 10, "..x....."},
        {"an unknown length reads bytes", 42999, 10, "........"},
    };
    // Setting the window takes the first sample itself, with nothing earlier to compare against,
    // so every byte counts as changed.
    ASSERT_EQ(data.SetWindow(base, 32), 1);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        data.SetDataLength(s.length);
        poke(base + 2, {s.poke2});
        // The first step must not sample again, or its marks would be cleared. Its poke writes the
        // 3 that is already there, so the sample taken by SetWindow still equals the memory.
        if (&s != &steps[0]) {
            ASSERT_EQ(data.Sample(), 1);
        }
        EXPECT_EQ(changed(data, base, 8), s.marks);
        EXPECT_EQ(bytes(data, base, 8), peek(base, 8));
    }
    // The last step asked for 42999, and the length stored in its place is the byte length.
    EXPECT_EQ(data.DataLength(), rram_length::kByte);
    expectRefusal("");
}

TEST_P(RramDataTest, TheWindowAndTheArea) {
    ASSERT_TRUE(connect({}));
    CRramData data(coreFunctions());
    const std::uint32_t base = data.AreaBase();
    const std::uint32_t size = data.Size();
    // A value other than 0, so that the 0 read below can't be mistaken for the memory's content.
    poke(base, {0xAA});
    // The sample covers base + 32 to base + 63; base and base + 64 lie just outside it on either
    // side.
    ASSERT_EQ(data.SetWindow(base + 32, 32), 1);
    // Below the read start is not part of the sample, though inside the area.
    EXPECT_EQ(data.GetData(base), 0);
    EXPECT_EQ(data.IsChanged(base), 0);
    EXPECT_EQ(data.IsChanged(base + 32), 1);
    EXPECT_EQ(data.IsChanged(base + 64), 0);

    // The first address past the area is refused, and the window stays where it was.
    EXPECT_EQ(data.ChangeAddr(base + size), 0);
    EXPECT_EQ(data.WindowStart(), base + 32);
    EXPECT_EQ(data.ChangeAddr(base + 16), 1);
    EXPECT_EQ(data.ReadStart(), base + 16);
    EXPECT_EQ(data.SampleState(), 1);

    // The same mode reads nothing; the whole-area mode reads it once.
    resetFramesSent();
    EXPECT_EQ(data.SetMode(1), 1);
    EXPECT_EQ(framesSent(), 0u);
    EXPECT_EQ(data.SetMode(0), 1);
    // The mode switch samples at once, without a call to Sample, so base now reads as the 0xAA
    // poked at the start.
    EXPECT_GT(framesSent(), 0u);
    EXPECT_EQ(data.ReadLength(), size);
    EXPECT_EQ(data.GetData(base), 0xAA);
    // Back to the window: its range, nothing read.
    resetFramesSent();
    EXPECT_EQ(data.SetMode(1), 1);
    EXPECT_EQ(framesSent(), 0u);
    // The window mode remembers its own start across the switch to the whole area and back.
    EXPECT_EQ(data.ReadStart(), base + 16);

    // An area the core refuses.
    EXPECT_EQ(data.SetArea(0xFFFFFFF0u), 0);
    EXPECT_EQ(data.AreaBase(), base);
    // A successful area move drops the sample state from 1 to 0, as the old bytes belong to other
    // addresses.
    ASSERT_EQ(data.SetArea(base + 256), 1);
    EXPECT_EQ(data.AreaBase(), base + 256);
    EXPECT_EQ(data.SampleState(), 0);
    // Gives the core its first area back, through the core call and not through data.
    EXPECT_EQ(IN1_Set_rram_area(base), 1);
}

TEST_P(RramDataTest, TicksSampleAtThePeriodAndLogWhileRunning) {
    ASSERT_TRUE(connect({}));
    CRramData data(coreFunctions());
    const std::uint32_t base = data.AreaBase();
    poke(base, {0x11, 0x22, 0x33});
    ASSERT_EQ(data.SetWindow(base, 32), 1);
    std::uint32_t now = 0;
    // The clock is the local variable now, so the test decides how much time has passed at each
    // tick. A stored period of 20000 is not accepted and the default takes its place.
    RramSampler sampler(data, [&now] { return now; }, rramStoredPeriod(20000, kRramDefaultPeriod));
    EXPECT_EQ(sampler.period(), kRramDefaultPeriod);
    const auto file = folder_.path() / "samples.ram";
    ASSERT_TRUE(sampler.log().open(file));
    const auto rows = [&] {
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t a = base; a < base + 32; ++a) bytes.push_back(data.GetData(a));
        return bytes;
    };

    writeLoopProgram();
    ASSERT_EQ(IN1_Go_exe(0x1000), 1);
    // Called once the program is running and while now is 0, so the log times below count from 0.
    sampler.started();
    using Tick = RramSampler::Tick;
    // A tick samples once the period has passed since the last sample: 99 is too early and 100 is
    // due. At 150 only 50 ms have gone by, and at 250 it is 150, which is also the interval
    // checked below.
    const std::pair<std::uint32_t, Tick> ticks[] = {
        {0, Tick::Nothing}, {99, Tick::Nothing}, {100, Tick::ChangedRuns}, {150, Tick::Nothing}, {250, Tick::ChangedRuns}};
    for (const auto& [at, expected] : ticks) {
        now = at;
        EXPECT_EQ(sampler.tick(false, base, rows), expected) << at;
    }
    EXPECT_EQ(sampler.interval(), 150);
    EXPECT_EQ(sampler.logTime(), 250u);
    ASSERT_EQ(IN1_Stop_exe(), 1);
    ASSERT_TRUE(waitStopped());
    sampler.stopped();
    now = 400;
    // The first tick after the stop redraws everything, and the one after that has nothing left to
    // do.
    EXPECT_EQ(sampler.tick(false, base, rows), Tick::FullRedraw);
    now = 600;
    EXPECT_EQ(sampler.tick(false, base, rows), Tick::Nothing);
    sampler.log().close();

    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> log{std::istreambuf_iterator<char>(in), {}};
    // Two records, each with a 12-byte header and 32 data bytes. The ticks at 100 and 250 are
    // logged; the redraw at 400, after the stop, is not.
    ASSERT_EQ(log.size(), 2u * (12 + 32));
    // Puts a 32-bit number together from four bytes, lowest first.
    const auto u32 = [&log](std::size_t at) {
        return std::uint32_t(log[at]) | std::uint32_t(log[at + 1]) << 8 | std::uint32_t(log[at + 2]) << 16 |
               std::uint32_t(log[at + 3]) << 24;
    };
    EXPECT_EQ(u32(0), 100u);
    // The second record starts at 12 + 32 = 44, with its time, address and byte count at 44, 48
    // and 52 and its data from 56 on.
    EXPECT_EQ(u32(44), 250u);
    EXPECT_EQ(u32(48), base);
    EXPECT_EQ(u32(52), 32u);
    EXPECT_EQ(std::vector<std::uint8_t>(log.begin() + 56, log.end()), peek(base, 32));
    expectRefusal("");
}

INSTANTIATE_TEST_SUITE_P(Links, RramDataTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
