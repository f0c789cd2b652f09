// The combo box family (INT 283-305). An unknown handle answers CB_ERR
// where the result is the answer, else 0.
#include "addins/macro/window/control_call.h"

namespace qel::macro::window {
namespace {

using ComboMember = std::int32_t (*)(WindowCall&, ComboBoxModel&);

// For members that only read. The member is a plain function pointer, so its lambda can capture
// nothing and takes each argument from the call. A handle of another kind of control fails like an
// unknown one, and CB_ERR reaches the program as 0xFFFFFFFF.
std::uint32_t ask(WindowCall& call, ComboMember member) {
    ComboBoxModel* combo = comboOf(call);
    return combo ? answer(member(call, *combo)) : answer(CB_ERR);
}

// For members that alter the model: the widget is told after the member has run, so that it reads
// the new state, and it is told even when the member answered CB_ERR. The result stays signed so
// that callers can still test it for -1 before converting it.
std::int32_t change(WindowCall& call, ComboMember member) {
    ComboBoxModel* combo = comboOf(call);
    if (!combo) return CB_ERR;
    const std::int32_t result = member(call, *combo);
    changed(call);
    return result;
}

// Height assumed for the dropped list when the port reports no geometry of its own.
constexpr std::int32_t kListHeight = 120;

}  // namespace

// Arguments 0 to 3 are the rectangle, 4 the style and 5 the id. The result is the new handle, or 0
// once the window holds its limit of controls.
std::uint32_t CW_CreateComboBox(WindowCall& call) { return createControlFromArguments(call, ControlKind::ComboBox); }

std::uint32_t CW_ComboAddString(WindowCall& call) {
    return answer(change(call, [](WindowCall& c, ComboBoxModel& b) { return b.addString(c.text(1)); }));
}

std::uint32_t CW_ComboDeleteString(WindowCall& call) {
    return answer(change(call, [](WindowCall& c, ComboBoxModel& b) { return b.deleteString(c.sarg(1)); }));
}

std::uint32_t CW_ComboDir(WindowCall& call) {
    return answer(change(call, [](WindowCall& c, ComboBoxModel& b) {
        const auto entries = directoryEntries(c.machine(), c.arg(1), c.text(2));
        if (!entries) return CB_ERR;
        // Stays CB_ERR when the listing is empty; otherwise the answer is that of the last
        // addString, not a count of entries.
        std::int32_t last = CB_ERR;
        for (const auto& entry : *entries) last = b.addString(entry);
        return last;
    }));
}

std::uint32_t CW_ComboFindString(WindowCall& call) {
    return ask(call, [](WindowCall& c, ComboBoxModel& b) { return b.findString(c.sarg(1), c.text(2)); });
}

std::uint32_t CW_ComboGetCount(WindowCall& call) {
    return ask(call, [](WindowCall&, ComboBoxModel& b) { return b.getCount(); });
}

// A result of -1 can mean no selection as well as an unknown handle.
std::uint32_t CW_ComboGetCurSel(WindowCall& call) {
    return ask(call, [](WindowCall&, ComboBoxModel& b) { return b.getCurSel(); });
}

// Looks the control up itself instead of through comboOf, because the rectangle belongs to the
// Control and not to its model.
std::uint32_t CW_ComboGetDroppedControlRect(WindowCall& call) {
    Control* control = call.view().control(call.arg(0), ControlKind::ComboBox);
    if (!control) return 0;
    // In the coordinates of the screen as the window system gives them;
    // here those of the view, the list below the field.
    CanvasRect rect{control->rect.left, control->rect.top, control->rect.right, control->rect.bottom + kListHeight};
    // The port's own geometry replaces the estimate, in which a field with its bottom at 24 gets a
    // list down to 144.
    if (auto shown = call.view().port().controlGeometry(call.arg(0), GeometryQuery::ComboDroppedRect)) rect = *shown;
    putRect(call, rect);
    return 1;
}

// An unknown handle gives 0xFFFFFFFF here, so only 1 means dropped.
std::uint32_t CW_ComboGetDroppedState(WindowCall& call) {
    return ask(call, [](WindowCall&, ComboBoxModel& b) { return b.getDroppedState(); });
}

std::uint32_t CW_ComboGetEditSel(WindowCall& call) {
    return ask(call, [](WindowCall& c, ComboBoxModel& b) {
        std::uint32_t start = 0, end = 0;
        const std::int32_t result = b.getEditSel(start, end);
        // Without an edit field the program's two words stay untouched.
        if (result == CB_ERR) return result;
        // A zero address means the program does not want that end of the selection; the other is
        // still written.
        if (const std::uint32_t at = c.arg(1)) c.putWord(at, start);
        if (const std::uint32_t at = c.arg(2)) c.putWord(at, end);
        return result;
    });
}

std::uint32_t CW_ComboGetExtendedUI(WindowCall& call) {
    return ask(call, [](WindowCall&, ComboBoxModel& b) { return b.getExtendedUI(); });
}

std::uint32_t CW_ComboGetItemData(WindowCall& call) {
    return ask(call, [](WindowCall& c, ComboBoxModel& b) { return b.getItemData(c.sarg(1)); });
}

std::uint32_t CW_ComboGetLBText(WindowCall& call) {
    return ask(call, [](WindowCall& c, ComboBoxModel& b) {
        std::string text;
        const std::int32_t result = b.getLBText(c.sarg(1), text);
        if (result > 0) c.putText(c.arg(2), text);
        return result;
    });
}

std::uint32_t CW_ComboGetLBTextLen(WindowCall& call) {
    return ask(call, [](WindowCall& c, ComboBoxModel& b) { return b.getLBTextLen(c.sarg(1)); });
}

std::uint32_t CW_ComboInsertString(WindowCall& call) {
    return answer(change(call, [](WindowCall& c, ComboBoxModel& b) { return b.insertString(c.sarg(1), c.text(2)); }));
}

std::uint32_t CW_ComboLimitText(WindowCall& call) {
    return answer(change(call, [](WindowCall& c, ComboBoxModel& b) { return b.limitText(c.arg(1)); }));
}

std::uint32_t CW_ComboResetContent(WindowCall& call) {
    // Tested first because the result of change is dropped below: an unknown handle would
    // otherwise answer 1.
    if (!comboOf(call)) return 0;
    change(call, [](WindowCall&, ComboBoxModel& b) {
        b.resetContent();
        return 0;
    });
    return 1;
}

std::uint32_t CW_ComboSelectString(WindowCall& call) {
    return answer(change(call, [](WindowCall& c, ComboBoxModel& b) { return b.selectString(c.sarg(1), c.text(2)); }));
}

std::uint32_t CW_ComboSetCurSel(WindowCall& call) {
    if (!comboOf(call)) return 0;
    // Success becomes 1 and -1 becomes 0, so selecting the first item, index 0, still answers 1.
    return notMinusOne(change(call, [](WindowCall& c, ComboBoxModel& b) { return b.setCurSel(c.sarg(1)); }));
}

std::uint32_t CW_ComboSetExtendedUI(WindowCall& call) {
    return answer(change(call, [](WindowCall& c, ComboBoxModel& b) { return b.setExtendedUI(c.arg(1) != 0); }));
}

std::uint32_t CW_ComboSetItemData(WindowCall& call) {
    if (!comboOf(call)) return 0;
    return notMinusOne(change(call, [](WindowCall& c, ComboBoxModel& b) { return b.setItemData(c.sarg(1), c.arg(2)); }));
}

std::uint32_t CW_ComboSetItemHeight(WindowCall& call) {
    if (!comboOf(call)) return 0;
    // The index is read as signed because the window system takes -1 for the field itself and not
    // for a list item.
    return notMinusOne(
        change(call, [](WindowCall& c, ComboBoxModel& b) { return b.setItemHeight(c.sarg(1), c.sarg(2)); }));
}

std::uint32_t CW_ComboShowDropDown(WindowCall& call) {
    if (!comboOf(call)) return 0;
    change(call, [](WindowCall& c, ComboBoxModel& b) {
        // A simple combo box ignores the request in its model, yet the service still answers 1.
        b.showDropDown(c.arg(1) != 0);
        return 0;
    });
    return 1;
}

}  // namespace qel::macro::window
