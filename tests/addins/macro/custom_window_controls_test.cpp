// The control models answer the edit, list box and combo box messages as
// the window system does.
#include "addins/macro/window/combo_box_model.h"
#include "addins/macro/window/edit_model.h"
#include "addins/macro/window/list_box_model.h"
#include "addins/macro/window/window_tables.h"

#include <gtest/gtest.h>

#include <functional>

namespace qel::test::macro {
namespace {

using namespace qel::macro::window;

// A row of the edit table: member prepares the edit and returns one result, which must equal
// answer, and text is what the edit holds when member is done. Flags come back as 0 or 1 so that
// one integer type serves the whole table.
struct EditCase {
    const char* what;
    std::uint32_t style;
    std::function<std::int32_t(EditModel&)> member;
    std::int32_t answer;
    std::string text;  // afterwards
};

TEST(EditModel, AnswersLikeTheWindowSystem) {
    // CR LF takes two bytes, so the lines begin at offsets 0, 4 and 8 and the text is 10 bytes
    // long. Without ES_MULTILINE the same text counts as one line.
    const auto filled = [](EditModel& e) { e.setText("ab\r\ncd\r\nef"); };
    // A selection comes back with its start in the low half and its end in the high half.
    // setSel(4, 1) is put in order and gives 1 and 4; replacing 1 to 4 of hello with EY leaves
    // both at 3, just after the new text. A limit acts in two ways: replaceSel keeps the part that
    // fits, abcd of abcdef under 4, while userEdit refuses abcd whole under 3. After setText an
    // insertion goes to the front, so x makes xone; the first undo gives one and the second brings
    // xone back.
    const EditCase cases[] = {
        {"lines of an empty multi-line edit", ES_MULTILINE, [](EditModel& e) { return e.getLineCount(); }, 1, ""},
        {"CR LF lines", ES_MULTILINE, [&](EditModel& e) { filled(e); return e.getLineCount(); }, 3, "ab\r\ncd\r\nef"},
        {"a single line has one line", 0, [&](EditModel& e) { filled(e); return e.getLineCount(); }, 1, "ab\r\ncd\r\nef"},
        {"line index of line 2", ES_MULTILINE, [&](EditModel& e) { filled(e); return e.lineIndex(2); }, 8, "ab\r\ncd\r\nef"},
        {"line index past the end", ES_MULTILINE, [&](EditModel& e) { filled(e); return e.lineIndex(3); }, -1, "ab\r\ncd\r\nef"},
        {"line from a byte index", ES_MULTILINE, [&](EditModel& e) { filled(e); return e.lineFromChar(5); }, 1, "ab\r\ncd\r\nef"},
        {"line length", ES_MULTILINE, [&](EditModel& e) { filled(e); return e.lineLength(4); }, 2, "ab\r\ncd\r\nef"},
        {"line length past the text", ES_MULTILINE, [&](EditModel& e) { filled(e); return e.lineLength(40); }, 0, "ab\r\ncd\r\nef"},
        {"selection as two halves", 0, [](EditModel& e) { e.setText("hello"); e.setSel(4, 1); return e.getSel(); },
         1 | (4 << 16), "hello"},
        {"select all", 0, [](EditModel& e) { e.setText("hello"); e.setSel(0, -1); return e.getSel(); }, 5 << 16, "hello"},
        {"replace the selection", 0, [](EditModel& e) { e.setText("hello"); e.setSel(1, 4); e.replaceSel("EY"); return e.getSel(); },
         3 | (3 << 16), "hEYo"},
        {"the limit cuts what is replaced", 0,
         [](EditModel& e) { e.limitText(4); e.replaceSel("abcdef"); return e.getModify(); }, 1, "abcd"},
        {"the limit refuses typing beyond it", 0,
         [](EditModel& e) { e.limitText(3); return e.userEdit("abcd", 4) ? 1 : 0; }, 0, ""},
        {"nothing to undo in a multi-line edit", ES_MULTILINE, [](EditModel& e) { return e.undo(); }, 0, ""},
        {"undo of a replacement", 0, [](EditModel& e) { e.setText("one"); e.setSel(0, -1); e.replaceSel("two"); return e.undo(); },
         1, "one"},
        {"undo twice redoes", 0,
         [](EditModel& e) { e.setText("one"); e.replaceSel("x"); e.undo(); return e.undo(); }, 1, "xone"},
        {"the undo buffer emptied", 0, [](EditModel& e) { e.replaceSel("x"); e.emptyUndoBuffer(); return e.canUndo(); }, 0, "x"},
        {"window text clears the modify flag", 0, [](EditModel& e) { e.replaceSel("x"); e.setText("y"); return e.getModify(); }, 0, "y"},
        {"read-only answers non-zero", ES_MULTILINE, [](EditModel& e) { return e.setReadOnly(true) && e.readOnly(); }, 1, ""},
        {"the program still writes a read-only edit", ES_READONLY, [](EditModel& e) { e.replaceSel("p"); return e.readOnly(); }, 1, "p"},
        {"tab stops need several lines", 0, [](EditModel& e) { return e.setTabStops({16}); }, 0, ""},
        {"scrolling a line down", ES_MULTILINE, [&](EditModel& e) { filled(e); return e.scroll(SB_LINEDOWN, 1); }, 1 | (1 << 16), "ab\r\ncd\r\nef"},
        {"no scrolling in one line", 0, [](EditModel& e) { return e.scroll(SB_LINEDOWN, 1); }, 0, ""},
        {"the line from the line number", ES_MULTILINE,
         [&](EditModel& e) { filled(e); return std::int32_t(e.getLine(1, 1023) == "cd"); }, 1, "ab\r\ncd\r\nef"},
        {"a line cut at the buffer", ES_MULTILINE,
         [&](EditModel& e) { filled(e); return std::int32_t(e.getLine(2, 1).size()); }, 1, "ab\r\ncd\r\nef"},
    };
    for (const auto& c : cases) {
        // A fresh model per row, so no selection, limit or undo state carries over.
        EditModel edit(c.style);
        EXPECT_EQ(c.member(edit), c.answer) << c.what;
        EXPECT_EQ(edit.text(), c.text) << c.what;
    }
}

// A row of the list box table. There is no text afterwards as in EditCase; a row that cares about
// the items asks for an index or a count that gives the order away.
struct ListCase {
    const char* what;
    std::uint32_t style;
    std::function<std::int32_t(ListBoxModel&)> member;
    std::int32_t answer;
};

// Adds the items out of order: without LBS_SORT they stay b, c, a at 0, 1, 2, with it they become
// a, b, c. The answers in the table depend on which of the two holds.
void abc(ListBoxModel& l) {
    l.addString("b");
    l.addString("c");
    l.addString("a");
}

TEST(ListBoxModel, AnswersLikeTheWindowSystem) {
    // LB_ERR is -1, which is why selecting -1 answers the same as a failure. findString starts
    // after the index it is given: from 2 it wraps round to b at 0, and from -1 it starts at the
    // top, where c at 1 is too short for CA and Cat at 3 matches. B2 lands at 2 in the sorted
    // list, between b and c, because case is ignored; by byte value it would come first.
    // getSelItems(1) has room for one index and gives 0, the lowest, though 2 was selected first.
    const ListCase cases[] = {
        {"an empty list has no selection", 0, [](ListBoxModel& l) { return l.getCurSel(); }, LB_ERR},
        {"text of an index out of range", 0, [](ListBoxModel& l) { std::string t; return l.getText(0, t); }, LB_ERR},
        {"deleting out of range", 0, [](ListBoxModel& l) { abc(l); return l.deleteString(3); }, LB_ERR},
        {"deleting gives the count left", 0, [](ListBoxModel& l) { abc(l); return l.deleteString(0); }, 2},
        {"insert at -1 appends", 0, [](ListBoxModel& l) { abc(l); return l.insertString(-1, "z"); }, 3},
        {"insert past the end", 0, [](ListBoxModel& l) { abc(l); return l.insertString(4, "z"); }, LB_ERR},
        {"a sorted list places what is added", LBS_SORT, [](ListBoxModel& l) { abc(l); return l.addString("B2"); }, 2},
        {"insert does not sort", LBS_SORT, [](ListBoxModel& l) { abc(l); return l.insertString(0, "z"); }, 0},
        {"find a prefix without case", 0, [](ListBoxModel& l) { abc(l); l.addString("Cat"); return l.findString(-1, "CA"); }, 3},
        {"find wraps round", 0, [](ListBoxModel& l) { abc(l); return l.findString(2, "b"); }, 0},
        {"single selection", 0, [](ListBoxModel& l) { abc(l); l.setCurSel(1); return l.getCurSel(); }, 1},
        {"selecting -1 answers LB_ERR", 0, [](ListBoxModel& l) { abc(l); return l.setCurSel(-1); }, LB_ERR},
        {"the selection follows an insert", 0, [](ListBoxModel& l) { abc(l); l.setCurSel(1); l.insertString(0, "z"); return l.getCurSel(); }, 2},
        {"the selected item deleted", 0, [](ListBoxModel& l) { abc(l); l.setCurSel(1); l.deleteString(1); return l.getCurSel(); }, LB_ERR},
        {"a single-selection list has no count", 0, [](ListBoxModel& l) { abc(l); return l.getSelCount(); }, LB_ERR},
        {"multiple selection counts", LBS_MULTIPLESEL,
         [](ListBoxModel& l) { abc(l); l.setSel(true, 0); l.setSel(true, 2); return l.getSelCount(); }, 2},
        {"select all with -1", LBS_EXTENDEDSEL, [](ListBoxModel& l) { abc(l); l.setSel(true, -1); return l.getSelCount(); }, 3},
        {"a range", LBS_MULTIPLESEL, [](ListBoxModel& l) { abc(l); l.selItemRange(true, 2, 1); return l.getSel(1) + l.getSel(2); }, 2},
        {"set cur sel in a multiple list", LBS_MULTIPLESEL, [](ListBoxModel& l) { abc(l); return l.setCurSel(0); }, LB_ERR},
        {"selected items in order", LBS_MULTIPLESEL,
         [](ListBoxModel& l) { abc(l); l.setSel(true, 2); l.setSel(true, 0); return std::int32_t(l.getSelItems(1).front()); }, 0},
        {"item data", 0, [](ListBoxModel& l) { abc(l); l.setItemData(2, 9); return l.getItemData(2); }, 9},
        {"item height over 255", 0, [](ListBoxModel& l) { return l.setItemHeight(0, 256); }, LB_ERR},
        {"top index out of range", 0, [](ListBoxModel& l) { abc(l); return l.setTopIndex(3); }, LB_ERR},
        {"tab stops need the style", 0, [](ListBoxModel& l) { return l.setTabStops({8}); }, 0},
        {"tab stops with the style", LBS_USETABSTOPS, [](ListBoxModel& l) { return l.setTabStops({8}); }, 1},
    };
    for (const auto& c : cases) {
        // The style is fixed at construction and decides which members work: getSelCount, for one,
        // answers LB_ERR without a multiple-selection style.
        ListBoxModel list(c.style);
        EXPECT_EQ(c.member(list), c.answer) << c.what;
    }
}

// A row of the combo box table; edit is the text shown in the field after member has run, which
// tells whether a selection reached the field.
struct ComboCase {
    const char* what;
    std::uint32_t style;
    std::function<std::int32_t(ComboBoxModel&)> member;
    std::int32_t answer;
    std::string edit;
};

TEST(ComboBoxModel, AnswersLikeTheWindowSystem) {
    // alpha is at 0 and beta at 1 with or without CBS_SORT, as they are added in sorted order.
    const auto ab = [](ComboBoxModel& b) {
        b.addString("alpha");
        b.addString("beta");
    };
    // Selecting copies the item into the field, and index 5 of two items clears both selection and
    // field, where a failed selectString leaves them alone. A drop-down list still shows its
    // selected item as text but answers CB_ERR to the selection and limit calls on the field.
    // CBS_SORT governs addString, which puts a at 0 before alpha, and not insertString, where -1
    // appends at 2. The limit cuts typed text here, abcdef to abc, unlike the edit model's
    // userEdit, which refuses it.
    const ComboCase cases[] = {
        {"an empty combo box", CBS_DROPDOWN, [](ComboBoxModel& b) { return b.getCurSel(); }, CB_ERR, ""},
        {"selecting shows the item", CBS_DROPDOWN, [&](ComboBoxModel& b) { ab(b); return b.setCurSel(1); }, 1, "beta"},
        {"selecting out of range clears", CBS_DROPDOWN,
         [&](ComboBoxModel& b) { ab(b); b.setCurSel(1); b.setCurSel(5); return b.getCurSel(); }, CB_ERR, ""},
        {"select a string by prefix", CBS_DROPDOWNLIST, [&](ComboBoxModel& b) { ab(b); return b.selectString(-1, "AL"); }, 0, "alpha"},
        {"a miss keeps the selection", CBS_DROPDOWN,
         [&](ComboBoxModel& b) { ab(b); b.setCurSel(1); b.selectString(-1, "x"); return b.getCurSel(); }, 1, "beta"},
        {"no edit field in a drop-down list", CBS_DROPDOWNLIST,
         [](ComboBoxModel& b) { std::uint32_t s, e; return b.getEditSel(s, e); }, CB_ERR, ""},
        {"no limit in a drop-down list", CBS_DROPDOWNLIST, [](ComboBoxModel& b) { return b.limitText(3); }, CB_ERR, ""},
        {"the limit cuts typing", CBS_DROPDOWN, [](ComboBoxModel& b) { b.limitText(3); b.userEdit("abcdef"); return 1; }, 1, "abc"},
        {"a simple combo box never drops", CBS_SIMPLE, [](ComboBoxModel& b) { b.showDropDown(true); return b.getDroppedState(); }, 0, ""},
        {"dropped", CBS_DROPDOWN, [](ComboBoxModel& b) { b.showDropDown(true); return b.getDroppedState(); }, 1, ""},
        {"insert at -1 appends", CBS_SORT | CBS_DROPDOWN, [&](ComboBoxModel& b) { ab(b); return b.insertString(-1, "a"); }, 2, ""},
        {"sorted add", CBS_SORT | CBS_DROPDOWN, [&](ComboBoxModel& b) { ab(b); return b.addString("a"); }, 0, ""},
        {"text length out of range", CBS_DROPDOWN, [](ComboBoxModel& b) { return b.getLBTextLen(0); }, CB_ERR, ""},
        {"item data of every item", CBS_DROPDOWN, [&](ComboBoxModel& b) { ab(b); b.setItemData(-1, 4); return b.getItemData(1); }, 4, ""},
    };
    for (const auto& c : cases) {
        ComboBoxModel combo(c.style);
        EXPECT_EQ(c.member(combo), c.answer) << c.what;
        EXPECT_EQ(combo.editText(), c.edit) << c.what;
    }
}

}  // namespace
}  // namespace qel::test::macro
