/*
 * Checks the three buffers behind a program listing: the line-to-address buffer, which reads the
 * symbol table a block at a time, the disassembly buffer, which drops its oldest line when full,
 * and the mixed list of source and instructions. The first group runs against the fake core, whose
 * call counters show which lookups were really made. The other two are filled by hand, except that
 * the disassembly buffer's default size is read from a profile file.
 */
#include "host/frame/app/vqb_core_app.h"
#include "host/srcwin/dis_asm.h"
#include "host/srcwin/line_to_addr_buff.h"
#include "host/srcwin/mix_mode.h"
#include "tests/host/srcwin/fake_core_fixture.h"

#include "platform/system/temporary_files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using qel::test::fakeCore;

class LineToAddrBuffTest : public ::testing::Test {
protected:
    void SetUp() override { qel::test::resetFakeCore(); }
    qel::host::CoreFunctions core_ = qel::test::fakeCoreFunctions();
};

TEST_F(LineToAddrBuffTest, ReadsOnlyTheBlockOfALineAndOnlyOnceUntilReset) {
    fakeCore().lineToAddr = {{15, 0x100}, {110, 0x400}};
    CLineToAddrBuff buffer(core_);
    buffer.SetFile("scene.c", 120);
    std::uint32_t address = 7;
    EXPECT_EQ(buffer.GetAddr(110, &address), 0);  // never loaded, though it has code
    EXPECT_EQ(fakeCore().lineToAddrCalls, 0);
    buffer.LoadBlock("scene.c", 110);
    EXPECT_EQ(fakeCore().lineToAddrLines.front(), 100u);
    EXPECT_EQ(fakeCore().lineToAddrLines.back(), 120u);
    EXPECT_EQ(fakeCore().lineToAddrCalls, 21);
    EXPECT_EQ(buffer.GetAddr(110, &address), 1);
    EXPECT_EQ(address, 0x400u);
    EXPECT_EQ(buffer.GetAddr(109, &address), 0);
    EXPECT_EQ(buffer.GetAddr(121, &address), 0);
    buffer.LoadBlock("scene.c", 101);
    EXPECT_EQ(fakeCore().lineToAddrCalls, 21);
    buffer.Reset();
    EXPECT_EQ(buffer.GetAddr(110, &address), 0);
    buffer.LoadBlock("scene.c", 110);
    EXPECT_EQ(fakeCore().lineToAddrCalls, 42);
}

TEST_F(LineToAddrBuffTest, FindsTheNearestLineWithCodeInTheDirectionAskedFirst) {
    fakeCore().lineToAddr = {{5, 0x50}, {15, 0x150}};
    struct Case {
        std::int32_t line;
        std::int32_t direction;
        int found;
        std::uint32_t address;
    };
    const Case cases[] = {
        {10, 1, 1, 0x150}, {10, 0, 1, 0x50}, {10, -1, 1, 0x50}, {15, 0, 1, 0x150},
        {16, 1, 1, 0x150}, {4, 0, 1, 0x50},  {1, -1, 1, 0x50},
    };
    CLineToAddrBuff buffer(core_);
    buffer.SetFile("scene.c", 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + " direction " + std::to_string(c.direction));
        std::uint32_t address = 0;
        EXPECT_EQ(buffer.SearchLineToAddr(c.line, &address, c.direction), c.found);
        EXPECT_EQ(address, c.address);
    }
    fakeCore().lineToAddr.clear();
    // A new buffer, because the first one keeps the blocks it has read and would still answer from
    // them.
    CLineToAddrBuff none(core_);
    none.SetFile("scene.c", 20);
    std::uint32_t address = 0;
    EXPECT_EQ(none.SearchLineToAddr(10, &address, 1), 0);
}

TEST_F(LineToAddrBuffTest, FindsTheLineOfTheNearestAddressWithinItsObjectOnly) {
    fakeCore().objects = {{"first", 0x00, 0x0F}, {"main", 0x10, 0x2F}, {"last", 0x30, 0x3F}};
    fakeCore().addrToLine = {{0x08, 3}, {0x14, 10}, {0x20, 12}, {0x38, 40}};
    fakeCore().highestAddress = 0x40;
    struct Case {
        std::uint32_t address;
        std::int32_t direction;
        int found;
        std::uint16_t line;
    };
    const Case cases[] = {
        {0x18, 1, 1, 12},  {0x18, -1, 1, 10}, {0x12, -1, 1, 10}, {0x2C, 1, 1, 12},
        {0x14, 1, 1, 10},  {0x04, -1, 1, 3},  {0x0C, 1, 1, 3},   {0x3C, 1, 1, 40},
        {0x50, 1, 0, 0},  // no object
    };
    CLineToAddrBuff buffer(core_);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.address) + " direction " + std::to_string(c.direction));
        std::uint16_t line = 0;
        const char* file = nullptr;
        EXPECT_EQ(buffer.SearchAddrToLine(c.address, &line, &file, c.direction), c.found);
        EXPECT_EQ(line, c.line);
        if (c.found) {
            EXPECT_STREQ(file, "scene.c");
        }
    }
    // An object without lines finds nothing, in neither direction.
    fakeCore().addrToLine = {{0x08, 3}, {0x38, 40}};
    std::uint16_t line = 0;
    EXPECT_EQ(buffer.SearchAddrToLine(0x20, &line, nullptr, 1), 0);
    EXPECT_EQ(buffer.SearchAddrToLine(0x20, &line, nullptr, 0), 0);
}

// Reads the held addresses from oldest to newest. It returns a value, so it uses EXPECT; ASSERT
// works only in functions that return void.
std::vector<std::uint32_t> addresses(const CDisAsm& buffer) {
    std::vector<std::uint32_t> out;
    for (std::int32_t p = 0; p < buffer.GetCount(); ++p) {
        std::uint32_t a = 0;
        EXPECT_EQ(buffer.BuffPosToAddr(p, &a), 1);
        out.push_back(a);
    }
    return out;
}

TEST(DisAsm, DropsTheOldestLineWhenFullAndSkipsAnAddressHeld) {
    CDisAsm buffer(3);
    for (std::uint32_t a : {100u, 102u, 104u, 106u})
        buffer.AddLine(a, "c" + std::to_string(a), "m" + std::to_string(a), a == 104 ? "L" : "");
    EXPECT_EQ(addresses(buffer), (std::vector<std::uint32_t>{102, 104, 106}));
    buffer.AddLine(104, "x", "y", "z");
    EXPECT_EQ(addresses(buffer), (std::vector<std::uint32_t>{102, 104, 106}));
    EXPECT_EQ(buffer.GetCode(1), "c104");
    EXPECT_EQ(buffer.GetMnemonic(1), "m104");
    EXPECT_EQ(buffer.GetLabel(1), "L");
    std::int32_t position = -1;
    EXPECT_EQ(buffer.AddrToBuffPos(106, &position), 1);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(buffer.AddrToBuffPos(100, &position), 0);
    buffer.AddLine(108, "c", "m", "");
    EXPECT_EQ(addresses(buffer), (std::vector<std::uint32_t>{104, 106, 108}));
    for (std::int32_t outside : {-1, 3}) {
        std::uint32_t a = 9;
        EXPECT_EQ(buffer.BuffPosToAddr(outside, &a), 0);
        // A position outside sets the address to 0 here, where CMixMode leaves the caller's value
        // alone.
        EXPECT_EQ(a, 0u);
        EXPECT_EQ(buffer.GetCode(outside), "");
        EXPECT_EQ(buffer.GetMnemonic(outside), "");
        EXPECT_EQ(buffer.GetLabel(outside), "");
    }
    buffer.Clear();
    EXPECT_EQ(buffer.GetCount(), 0);
    // Clear must also forget which addresses are held, or 104 would be skipped as a duplicate.
    buffer.AddLine(104, "c", "m", "");
    EXPECT_EQ(addresses(buffer), (std::vector<std::uint32_t>{104}));
}

TEST(DisAsm, ACapacityBelowOneIsTheDefault) {
    for (std::int32_t capacity : {0, -5}) EXPECT_EQ(CDisAsm(capacity).GetCapacity(), 256);
    EXPECT_EQ(CDisAsm(1).GetCapacity(), 1);
}

// A stored size past what a program window needs (a damaged file asking for
// gigabytes) reads as the default, as a missing one does.
TEST(DisAsm, TheStoredBackScrollSizeIsTakenOnlyWithinWhatAWindowNeeds) {
    const qel::system::TemporaryFolder folder("qelvar-backscroll-");
    const auto profile = folder.path() / "qelvar.ini";
    vqbApp().SetProfileFile(profile);
    const struct {
        const char* stored;
        std::int32_t capacity;
    } cases[] = {{nullptr, 256}, {"1", 1}, {"1000", 1000}, {"8192", 8192}, {"8193", 256},
                 {"16777215", 256}, {"2147483647", 256}, {"4294967295", 256}, {"0", 256}, {"-7", 256}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.stored ? row.stored : "absent");
        // The unnamed stream closes at the end of this statement, so the file is complete when the
        // constructor on the next line reads the setting. 8192 is the largest size accepted; 8193
        // already gives 256.
        std::ofstream(profile) << "[Program]\n" << (row.stored ? std::string("BackScrollSize=") + row.stored : "") << "\n";
        EXPECT_EQ(CDisAsm().GetCapacity(), row.capacity);
    }
    // The application object is shared by the whole test program, so the path is taken back before
    // the folder goes.
    vqbApp().SetProfileFile({});
}

TEST(MixMode, HoldsSourceAndInstructionLinesUpToItsLimit) {
    CMixMode mix;
    mix.SetFileName("/src/scene.c");
    // A source line is added with address 0 and an instruction with line number 0, so an entry has
    // one or the other.
    EXPECT_EQ(mix.AddLine(7, 0, "", "", "int x;"), 1);
    EXPECT_EQ(mix.AddLine(0, 0x100, "0102", "main", "mov r1, r2"), 1);
    EXPECT_EQ(mix.AddLine(8, 0, "", "", "x++;"), 1);
    EXPECT_EQ(mix.AddLine(0, 0x102, "0304", "", "add r1, #1"), 1);
    std::int32_t position = -1;
    EXPECT_EQ(mix.LineToBuffPos(8, &position), 1);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(mix.AddrToBuffPos(0x102, &position), 1);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(mix.AddrToBuffPos(0, &position), 0);  // source lines have no address
    std::uint32_t value = 99;
    EXPECT_EQ(mix.BuffPosToLine(1, &value), 1);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(mix.BuffPosToAddr(0, &value), 1);
    EXPECT_EQ(value, 0u);
    value = 99;
    EXPECT_EQ(mix.BuffPosToAddr(4, &value), 0);
    EXPECT_EQ(mix.BuffPosToLine(-1, &value), 0);
    EXPECT_EQ(value, 99u);
    EXPECT_EQ(mix.GetText(1), "mov r1, r2");
    EXPECT_EQ(mix.GetCode(1), "0102");
    EXPECT_EQ(mix.GetLabel(1), "main");
    EXPECT_EQ(mix.GetText(4), "");
    EXPECT_EQ(mix.GetLastLine(), 8u);
    EXPECT_EQ(mix.GetFileName(), "/src/scene.c");
    while (mix.GetCount() < CMixMode::kMaxLines) mix.AddLine(0, 1, "", "", "");
    // The loop above fills the list with one repeated address; unlike CDisAsm this buffer takes
    // duplicates, and the loop depends on that to end.
    EXPECT_EQ(mix.AddLine(9, 0, "", "", "one too many"), 0);
    EXPECT_EQ(mix.GetCount(), CMixMode::kMaxLines);
    mix.Clear();
    EXPECT_EQ(mix.GetCount(), 0);
    EXPECT_EQ(mix.GetLastLine(), 0u);
    EXPECT_EQ(mix.GetFileName(), "");
}

}  // namespace
