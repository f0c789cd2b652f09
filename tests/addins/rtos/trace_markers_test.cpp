// Marks on the analysed items: where they come to rest among items of one
// time, their exchange, the calls between them and the search for a call.
#include "addins/rtos/kntrace/trace_markers.h"

#include <gtest/gtest.h>

namespace qel::rtos {
namespace {

// SemaphoreCallItems: 0 seg@10, 1 call (wai_sem via 63, owner 0), 2 seg@10, 3 seg@20,
// 4 call (sig_sem via 63, owner 3), 5 seg@30.
struct SemaphoreCallItems {
    AnalysisItemList list;
    SemaphoreCallItems() {
        // The call keeps the address of the segment returned here, so that segment must stay in
        // place while later items are appended.
        const ContextSegment& a = list.appendSegment({30, {20, 1, 1}, {21, 63, 1}, 10.0, 0.0});
        SystemCallRecord wai;
        wai.owningSegment = &a;
        wai.wordCount = 6;
        // words[4] holds the value that input slot 3 is compared with, 3 here and 7 in the second
        // call. The sixth word is the error word, which the second call lacks.
        wai.words = {0x1A, 0, 0, 0, 3, 0xFFAB};
        list.appendCall(wai);
        // Items 0 to 2 now share time 10, which gives the marks a group with two different edges
        // to rest at.
        list.appendSegment({31, {21, 63, 1}, {20, 1, 1}, 10.0, 0.0});
        const ContextSegment& b = list.appendSegment({30, {20, 1, 1}, {21, 63, 1}, 20.0, 0.0});
        SystemCallRecord sig;
        sig.owningSegment = &b;
        sig.wordCount = 5;
        sig.words = {0x18, 0, 0, 0, 7};
        list.appendCall(sig);
        list.appendSegment({31, {21, 63, 1}, {20, 2, 1}, 30.0, 0.0});
    }
};

const CallDecoding kDecoding{0x1200, 0};

TEST(TraceMarkers, MarksRestAtTheEdgeOfTheirTimeAndExchangeWhenCrossed) {
    SemaphoreCallItems items;
    TraceMarkers m;
    // The start mark goes to the first item of its time, so item 2 becomes 0. The end mark goes to
    // the last, so item 0 becomes 2 below.
    m.PlaceMarker(items.list, kStartMark, 2);
    EXPECT_EQ(m.marker(kStartMark).position, ItemPosition(0));
    m.PlaceMarker(items.list, kEndMark, 0);
    EXPECT_EQ(m.marker(kEndMark).position, ItemPosition(2));
    // Item 5 at time 30 lies after the end mark at time 10, so the marks change roles: the end
    // mark takes 30 and the start mark takes 10, resting at item 0 again.
    m.PlaceMarker(items.list, kStartMark, 5);
    EXPECT_EQ(m.marker(kStartMark).position, ItemPosition(0));
    EXPECT_EQ(m.marker(kEndMark).position, ItemPosition(5));
    EXPECT_EQ(m.marker(kEndMark).time, 30.0);

    // While dragged, nothing exchanges and nothing is to follow.
    m.BeginMarkerDrag(kStartMark);
    EXPECT_FALSE(m.PlaceMarker(items.list, kStartMark, 5));
    EXPECT_EQ(m.marker(kEndMark).position, ItemPosition(5));
    m.PlaceMarker(items.list, kStartMark, 3);
    // The order of the marks is settled only when the drag ends. Start at 20 and end at 30 are in
    // order here, so each keeps its place.
    EXPECT_TRUE(m.EndMarkerDrag(items.list, kStartMark));
    EXPECT_EQ(m.marker(kStartMark).time, 20.0);

    // A mark placed at time 0 on the first item is set all the same.
    TraceMarkers fresh;
    AnalysisItemList zero;
    zero.appendSegment({32, {}, {20, 0, 1}, 0.0, 0.0});
    fresh.PlaceMarker(zero, kEndMark, 0);
    fresh.PlaceMarker(zero, kStartMark, 0);
    EXPECT_TRUE(fresh.marker(kEndMark).position.has_value());
}

TEST(TraceMarkers, ThePickUpHoldsTheCallsUpToTheEndMarksOwn) {
    SemaphoreCallItems items;
    TraceMarkers m;
    m.PlaceMarker(items.list, kStartMark, 0);
    // Item 4 is itself a call, and it is counted along with the one at item 1: the range includes
    // the item under the end mark.
    m.PlaceMarker(items.list, kEndMark, 4);
    m.BuildPickUpList(items.list, kDecoding);
    EXPECT_EQ(m.pickUpList().size(), 2u);

    SystemCallCriteria names;
    names.nameFlag = 1;
    names.names = {"sig_sem"};
    // The criteria are kept in the markers and take effect at the next build, which replaces the
    // old list: two calls become one.
    m.SetPickUpCriteria(names);
    m.BuildPickUpList(items.list, kDecoding);
    ASSERT_EQ(m.pickUpList().size(), 1u);
    EXPECT_EQ(m.pickUpList()[0]->words[0], 0x18u);
}

TEST(TraceMarkers, ConditionsOnSlotsTheRowLacksRejectAndMissingWordsPass) {
    SemaphoreCallItems items;
    const SystemCallRecord& sig = *items.list.ItemAt(4).call;  // 5 words: no error word
    struct Case {
        const char* name;
        SystemCallCriteria c;
        int match;
    };
    SystemCallCriteria noSlot;
    // The flag alone makes this a condition. The row has no such slot, so the call is rejected
    // whatever value is asked for.
    noSlot.inputFlags[0] = 1;  // sig_sem has no input slot 0
    SystemCallCriteria semid;
    semid.inputFlags[3] = 1;
    semid.inputValues[3] = 7;
    SystemCallCriteria otherSemid = semid;
    otherSemid.inputValues[3] = 8;
    SystemCallCriteria error;
    // Unlike an input value, an error condition without its word rejects the call.
    error.errorFlag = 1;
    error.errorNames = {"E_OK"};
    SystemCallCriteria unread = semid;
    unread.inputValues[3] = 9;
    // With four words, words[4] no longer counts as recorded although the array still holds 7.
    // Asking for 9 therefore passes, where asking for 8 on the full record fails.
    SystemCallRecord shorter = sig;
    shorter.wordCount = 4;
    EXPECT_EQ(MatchSystemCall(shorter, unread, kDecoding), 1);
    for (const Case& c : {Case{"no_such_slot", noSlot, 0}, Case{"slot_value", semid, 1},
                          Case{"other_value", otherSemid, 0}, Case{"error_word_missing", error, 0}})
        EXPECT_EQ(MatchSystemCall(sig, c.c, kDecoding), c.match) << c.name;
}

TEST(TraceMarkers, SearchMovesTheIndicatorOrLeavesItAtTheEnd) {
    SemaphoreCallItems items;
    TraceMarkers m;
    SystemCallCriteria wai;
    wai.nameFlag = 1;
    wai.names = {"wai_sem"};
    m.PlaceMarker(items.list, kIndicator, 5);
    // True searches backwards: from item 5 it passes sig_sem at item 4 and finds wai_sem at item
    // 1.
    EXPECT_TRUE(m.SearchSystemCall(items.list, true, wai, kDecoding));
    EXPECT_EQ(m.marker(kIndicator).position, ItemPosition(2));  // the last item of its time
    // Forwards from item 2 only sig_sem follows, so a search for wai_sem fails.
    EXPECT_FALSE(m.SearchSystemCall(items.list, false, wai, kDecoding));
    m.PlaceMarker(items.list, kIndicator, 5);
    // Empty criteria set no condition, but no call follows item 5, so the search still fails and
    // the indicator stays.
    EXPECT_FALSE(m.SearchSystemCall(items.list, false, SystemCallCriteria{}, kDecoding));
    EXPECT_EQ(m.marker(kIndicator).position, ItemPosition(5));
}

}  // namespace
}  // namespace qel::rtos
