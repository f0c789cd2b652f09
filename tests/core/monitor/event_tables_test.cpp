/*
 * Checks what in3_init() leaves in the event tables. Unless HighFunctionTarget is set, Event_RP
 * stays as it was; with it set, defaults are filled in and entries are read through the
 * readEventTrigger hook. Entries of 13 numbers start at element 1, so field f of entry e is at 1 +
 * 13 * e + f. When the hook returns false, the error number it set decides whether init still
 * succeeds.
 */
#include "core/api/in3.h"
#include "monitor_fixture.h"

namespace qel::core::monitor::test {
namespace {

using EventTables = MonitorTest;

TEST_F(EventTables, MonitorKindsNeedNoTables) {
    // A marker unlike the 6 that init stores here for a high function target, so any write shows.
    Event_RP[0] = 99;
    EXPECT_EQ(in3_init(), 1);
    EXPECT_EQ(Event_RP[0], 99);
}

TEST_F(EventTables, HighFunctionTargetsGetDefaultsAndTheirEntriesRead) {
    monitor().context.state[MonitorState::HighFunctionTarget] = 1;
    std::vector<std::pair<int, int>> reads;
    monitor().context.hooks.readEventTrigger = [&](std::int32_t table, std::int32_t index,
                                                   std::span<std::int32_t> entry) {
        reads.emplace_back(table, index);
        entry[12] = 7;
        return true;
    };
    EXPECT_EQ(in3_init(), 1);
    EXPECT_EQ(Event_RP[0], 6);
    EXPECT_EQ(Event_SRP[0], 6);
    EXPECT_EQ(Event_HB[0], 0);
    EXPECT_EQ(IN3_Get_Event_SHB(), Event_SHB);
    // Entry 5 is the last of six: 1 + 65 + 3 is element 69.
    EXPECT_EQ(Event_SRP[1 + 13 * 5 + 3], '2');
    EXPECT_EQ(Event_SRP[1 + 13 * 5 + 10], '1');
    EXPECT_EQ(Event_RP[1 + 12], 7);   // read from the target
    EXPECT_EQ(Event_SRP[1 + 12], 0);  // not read
    EXPECT_EQ(reads.size(), 12u);
}

TEST_F(EventTables, TargetsWithSimpleEventsGetTheShortDefault) {
    monitor().context.state[MonitorState::HighFunctionTarget] = 1;
    monitor().context.hooks.serviceAvailable = [](std::int32_t query) { return query == 1006; };
    // Succeeds without touching the entry, so the values checked below are the defaults.
    monitor().context.hooks.readEventTrigger = [](std::int32_t, std::int32_t,
                                                  std::span<std::int32_t>) { return true; };
    EXPECT_EQ(in3_init(), 1);
    EXPECT_EQ(Event_HB[1], '2');
    EXPECT_EQ(Event_HB[1 + 3], '2');
    EXPECT_EQ(Event_HB[1 + 8], 0);
}

TEST_F(EventTables, AnEntryReadTheSecondLayerCannotDoKeepsTheDefaults) {
    monitor().context.state[MonitorState::HighFunctionTarget] = 1;
    monitor().context.hooks.readEventTrigger = [](std::int32_t, std::int32_t, std::span<std::int32_t> entry) {
        entry[0] = 'X';  // a half-done read must not stay
        errorState().setError(16252);
        return false;
    };
    EXPECT_EQ(in3_init(), 1);
    EXPECT_EQ(Event_RP[1], '0');
    EXPECT_EQ(Event_HB[1 + 13 * 5 + 3], '2');
}

TEST_F(EventTables, AFailedEntryReadFails) {
    monitor().context.state[MonitorState::HighFunctionTarget] = 1;
    monitor().context.hooks.readEventTrigger = [](std::int32_t, std::int32_t,
                                                  std::span<std::int32_t>) {
        // Only the number differs in kind from the tolerated 16252: both hooks return false.
        errorState().setError(16231);
        return false;
    };
    EXPECT_EQ(in3_init(), 0);
    EXPECT_EQ(error(), 16231u);
}

}  // namespace
}  // namespace qel::core::monitor::test
