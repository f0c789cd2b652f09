// The list box family (INT 255-282 and 315). An unknown handle answers
// LB_ERR where the result is the answer, else 0.
#include "addins/macro/window/control_call.h"

namespace qel::macro::window {
namespace {

using ListMember = std::int32_t (*)(WindowCall&, ListBoxModel&);

// Runs a member that changes nothing the widget shows.
std::uint32_t ask(WindowCall& call, ListMember member) {
    // ListMember is a plain function pointer, so the lambdas passed here and to change cannot
    // capture anything; they reach arguments and model through their two parameters.
    ListBoxModel* list = listOf(call);
    return list ? answer(member(call, *list)) : answer(LB_ERR);
}

// Runs a member and lets the widget show its change.
std::int32_t change(WindowCall& call, ListMember member) {
    ListBoxModel* list = listOf(call);
    if (!list) return LB_ERR;
    // The result is kept signed so that each service can choose how to turn it into its answer.
    // The widget is told after the member ran, even when that member refused the request.
    const std::int32_t result = member(call, *list);
    changed(call);
    return result;
}

// Never negative: -1 becomes 65,535.
std::uint16_t low(std::uint32_t value) { return std::uint16_t(value & 0xFFFF); }

}  // namespace

std::uint32_t CW_CreateListBox(WindowCall& call) { return createControlFromArguments(call, ControlKind::ListBox); }

std::uint32_t CW_ListAddString(WindowCall& call) {
    return answer(change(call, [](WindowCall& c, ListBoxModel& l) { return l.addString(c.text(1)); }));
}

std::uint32_t CW_ListDeleteString(WindowCall& call) {
    return answer(change(call, [](WindowCall& c, ListBoxModel& l) { return l.deleteString(c.sarg(1)); }));
}

std::uint32_t CW_ListDir(WindowCall& call) {
    return answer(change(call, [](WindowCall& c, ListBoxModel& l) {
        const auto entries = directoryEntries(c.machine(), c.arg(1), c.text(2));
        // No listing answers LB_ERR and adds nothing. An empty listing gives the same answer,
        // because last is then never set.
        if (!entries) return LB_ERR;
        std::int32_t last = LB_ERR;
        // The answer is the place of the entry added last. In a sorted list that need not be the
        // final index, and earlier entries may have moved since they were added.
        for (const auto& entry : *entries) last = l.addString(entry);
        return last;
    }));
}

std::uint32_t CW_ListFindString(WindowCall& call) {
    // The search starts behind the given item and wraps round, so passing the last hit again finds
    // the next match.
    return ask(call, [](WindowCall& c, ListBoxModel& l) { return l.findString(c.sarg(1), c.text(2)); });
}

std::uint32_t CW_ListGetCaretIndex(WindowCall& call) {
    return ask(call, [](WindowCall&, ListBoxModel& l) { return l.getCaretIndex(); });
}

std::uint32_t CW_ListGetCount(WindowCall& call) {
    return ask(call, [](WindowCall&, ListBoxModel& l) { return l.getCount(); });
}

std::uint32_t CW_ListGetCurSel(WindowCall& call) {
    return ask(call, [](WindowCall&, ListBoxModel& l) { return l.getCurSel(); });
}

std::uint32_t CW_ListGetHorizontalExtent(WindowCall& call) {
    return ask(call, [](WindowCall&, ListBoxModel& l) { return l.getHorizontalExtent(); });
}

std::uint32_t CW_ListGetItemData(WindowCall& call) {
    return ask(call, [](WindowCall& c, ListBoxModel& l) { return l.getItemData(c.sarg(1)); });
}

std::uint32_t CW_ListGetSel(WindowCall& call) {
    return ask(call, [](WindowCall& c, ListBoxModel& l) { return l.getSel(c.sarg(1)); });
}

std::uint32_t CW_ListGetSelCount(WindowCall& call) {
    return ask(call, [](WindowCall&, ListBoxModel& l) { return l.getSelCount(); });
}

std::uint32_t CW_ListGetSelItems(WindowCall& call) {
    ListBoxModel* list = listOf(call);
    if (!list) return 0;
    if (!list->multipleSelection()) return 1;  // LB_ERR: not 0, nothing placed
    // Both the program's own count and kMaxSelectedItems limit the indexes, so no more words are
    // written than the program gave room for.
    const auto selected = list->getSelItems(std::min<std::size_t>(call.arg(2), kMaxSelectedItems));
    // Nothing is written when no item is selected, and the 0 tells the program so.
    if (selected.empty()) return 0;
    const std::uint32_t address = call.arg(1);
    // Each index takes a four-byte word, so the third one goes to address + 8.
    for (std::size_t i = 0; i < selected.size(); ++i)
        call.putWord(address + 4 * std::uint32_t(i), std::uint32_t(selected[i]));
    return 1;
}

std::uint32_t CW_ListGetText(WindowCall& call) {
    return ask(call, [](WindowCall& c, ListBoxModel& l) {
        std::string text;
        const std::int32_t result = l.getText(c.sarg(1), text);
        // Neither an empty item, with length 0, nor LB_ERR touches the program's buffer; the
        // result tells the two apart.
        if (result > 0) c.putText(c.arg(2), text);
        return result;
    });
}

std::uint32_t CW_ListGetTopIndex(WindowCall& call) {
    return ask(call, [](WindowCall&, ListBoxModel& l) { return l.getTopIndex(); });
}

std::uint32_t CW_ListInsertString(WindowCall& call) {
    return answer(change(call, [](WindowCall& c, ListBoxModel& l) { return l.insertString(c.sarg(1), c.text(2)); }));
}

std::uint32_t CW_ListResetContent(WindowCall& call) {
    return answer(change(call, [](WindowCall&, ListBoxModel& l) { return l.resetContent(); }));
}

std::uint32_t CW_ListSelectString(WindowCall& call) {
    // In a multiple-selection list box this answers LB_ERR without searching.
    return answer(change(call, [](WindowCall& c, ListBoxModel& l) { return l.selectString(c.sarg(1), c.text(2)); }));
}

std::uint32_t CW_ListSelItemRange(WindowCall& call) {
    // An unknown handle has to answer 0 here, while change would report LB_ERR for it. The setters
    // below that answer success or failure make the same check first.
    if (!listOf(call)) return 0;
    return notMinusOne(change(call, [](WindowCall& c, ListBoxModel& l) {
        // The bounds are 16 bits wide, so a last index of -1 arrives as 65,535 and is clipped to
        // the end of the list: 0 to -1 covers the whole of a list with up to 65,536 items.
        return l.selItemRange(c.arg(1) != 0, low(c.arg(2)), low(c.arg(3)));
    }));
}

std::uint32_t CW_ListSetCaretIndex(WindowCall& call) {
    if (!listOf(call)) return 0;
    return notMinusOne(change(call, [](WindowCall& c, ListBoxModel& l) { return l.setCaretIndex(c.sarg(1)); }));
}

std::uint32_t CW_ListSetColumnWidth(WindowCall& call) {
    if (!listOf(call)) return 0;
    // The model's setter returns nothing, so the lambda gives a 0 to fit ListMember. That result
    // is dropped, since any width is accepted.
    change(call, [](WindowCall& c, ListBoxModel& l) {
        l.setColumnWidth(c.sarg(1));
        return 0;
    });
    return 1;
}

std::uint32_t CW_ListSetCurSel(WindowCall& call) {
    if (!listOf(call)) return 0;
    // Clearing the selection with -1 yields LB_ERR from the model, so this service gives it the
    // same answer as an index that the list does not hold.
    return notMinusOne(change(call, [](WindowCall& c, ListBoxModel& l) { return l.setCurSel(c.sarg(1)); }));
}

std::uint32_t CW_ListSetHorizontalExtent(WindowCall& call) {
    if (!listOf(call)) return 0;
    change(call, [](WindowCall& c, ListBoxModel& l) {
        l.setHorizontalExtent(c.sarg(1));
        return 0;
    });
    return 1;
}

std::uint32_t CW_ListSetItemData(WindowCall& call) {
    if (!listOf(call)) return 0;
    // An index of -1 stores the value in every item, and succeeds even when the list is empty.
    return notMinusOne(change(call, [](WindowCall& c, ListBoxModel& l) { return l.setItemData(c.sarg(1), c.arg(2)); }));
}

std::uint32_t CW_ListSetItemHeight(WindowCall& call) {
    if (!listOf(call)) return 0;
    // Only the low 16 bits of the height count, so 0x10010 is taken as 16; the model then refuses
    // 0 and anything over 255.
    return notMinusOne(
        change(call, [](WindowCall& c, ListBoxModel& l) { return l.setItemHeight(c.sarg(1), low(c.arg(2))); }));
}

std::uint32_t CW_ListSetSel(WindowCall& call) {
    if (!listOf(call)) return 0;
    // The select flag comes before the index, the reverse of the usual order with the index first.
    return notMinusOne(change(call, [](WindowCall& c, ListBoxModel& l) { return l.setSel(c.arg(1) != 0, c.sarg(2)); }));
}

std::uint32_t CW_ListSetTabStops(WindowCall& call) {
    return answer(change(call, [](WindowCall& c, ListBoxModel& l) {
        // A list box created without LBS_USETABSTOPS drops the stops and answers 0, whereas an
        // unknown handle answers LB_ERR.
        return l.setTabStops(tabStopsFrom(c, c.arg(1), c.arg(2)));
    }));
}

std::uint32_t CW_ListSetTopIndex(WindowCall& call) {
    if (!listOf(call)) return 0;
    return notMinusOne(change(call, [](WindowCall& c, ListBoxModel& l) { return l.setTopIndex(c.sarg(1)); }));
}

std::uint32_t CW_ListGetTextLen(WindowCall& call) {
    // The length is counted in bytes, so a character outside ASCII may count more than once; an
    // empty item gives 0 and an unknown index LB_ERR.
    return ask(call, [](WindowCall& c, ListBoxModel& l) { return l.getTextLen(c.sarg(1)); });
}

}  // namespace qel::macro::window
