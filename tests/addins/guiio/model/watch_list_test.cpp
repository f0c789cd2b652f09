#include "addins/guiio/model/watch_list.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace qel::guiio {
namespace {

TEST(WatchList, SharedAddressesDeletesAndMoves) {
    WatchList list;
    list.add(0x4100);
    list.add(0x4100);  // two indicators on one address
    list.add(0x4101);
    ASSERT_EQ(list.entries().size(), 2u);
    EXPECT_EQ(list.find(0x4100)->useCount, 2);

    list.release(0x4100);  // one deleted
    EXPECT_EQ(list.find(0x4100)->useCount, 1);

    // An indicator moved to another address gives up the old one first.
    list.release(0x4100);
    list.add(0x4101);
    EXPECT_EQ(list.find(0x4100), nullptr);
    EXPECT_EQ(list.find(0x4101)->useCount, 2);
    list.release(0x9999);  // never watched
    EXPECT_EQ(list.entries().size(), 1u);
}

TEST(WatchList, StopsReadEveryEntryAndTicksOnlyThoseInTheArea) {
    WatchList list;
    for (const std::uint32_t address : {0x3FFu, 0x400u, 0x7FFu, 0x800u}) list.add(address);
    std::map<std::uint32_t, std::uint8_t> memory{{0x3FF, 1}, {0x400, 2}, {0x7FF, 3}, {0x800, 4}};
    std::vector<std::uint32_t> reads;
    const auto read = [&](std::uint32_t address, std::uint8_t& byte) {
        reads.push_back(address);
        if (address == 0x400) return false;
        byte = memory[address];
        return true;
    };
    EXPECT_FALSE(list.find(0x7FF)->known);  // nothing read yet
    EXPECT_EQ(list.readAll(read), 4);
    EXPECT_TRUE(list.find(0x7FF)->known);
    // A failed read marks its entry unknown; the walk goes on.
    EXPECT_FALSE(list.find(0x400)->known);
    EXPECT_EQ(list.find(0x800)->byte, 4);

    for (auto& [address, byte] : memory) byte = std::uint8_t(byte + 10);
    reads.clear();
    EXPECT_EQ(list.readInArea(0x400, 0x400, read), 2);
    EXPECT_EQ(reads, (std::vector<std::uint32_t>{0x400, 0x7FF}));
    EXPECT_EQ(list.find(0x7FF)->byte, 13);
    EXPECT_EQ(list.find(0x800)->byte, 4);  // outside: the value of the last stop
    EXPECT_EQ(list.find(0x3FF)->byte, 1);

    // An area at the top of the address space does not wrap.
    WatchList top;
    top.add(0xFFFFFFFF);
    top.add(0);
    reads.clear();
    EXPECT_EQ(top.readInArea(0xFFFFFC00, 0x400, read), 1);
    EXPECT_EQ(reads, (std::vector<std::uint32_t>{0xFFFFFFFF}));
}

}  // namespace
}  // namespace qel::guiio
