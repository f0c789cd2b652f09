/*
 * Holds a page's fields and applies a person's edits to them. Each edit first passes editable,
 * then changes the field, and only then calls the page's onChanged or onPressed, so a derived page
 * sees the new state. A page adds its fields and changes them through mutableField, which skips
 * the editable check.
 */
#include "targetgui/settings/sheet_page.h"

#include "host/frame/errors/err_functions.h"

#include <algorithm>
#include <stdexcept>

namespace qel::targetgui {

std::string Field::selectedText() const {
    if (selected < 0 || static_cast<std::size_t>(selected) >= items.size()) return {};
    return items[static_cast<std::size_t>(selected)];
}

const Field& SheetPage::field(int id) const {
    const auto it = std::find_if(fields_.begin(), fields_.end(), [id](const Field& f) { return f.id == id; });
    if (it == fields_.end()) throw std::out_of_range("no control " + std::to_string(id) + " on " + caption_);
    return *it;
}

bool SheetPage::hasField(int id) const {
    return std::any_of(fields_.begin(), fields_.end(), [id](const Field& f) { return f.id == id; });
}

// The cast is sound because fields_ itself is not const here; an unknown id throws, as in field.
Field& SheetPage::mutableField(int id) { return const_cast<Field&>(field(id)); }

// The reference holds only until the next add, which may move the vector's elements.
Field& SheetPage::add(Field field) {
    fields_.push_back(std::move(field));
    return fields_.back();
}

void SheetPage::activate(SheetPresenter& presenter) {
    if (!initialised_) {
        // Set before the call, so an activate from within initialise doesn't start it again.
        initialised_ = true;
        initialise(presenter);
    }
    onActivate();
}

Field* SheetPage::editable(int id) {
    // Asked first because mutableField throws for an id the page doesn't have.
    if (!hasField(id)) return nullptr;
    Field& f = mutableField(id);
    if (f.readOnly || !f.enabled || !f.visible) {
        ERR_Beep();
        return nullptr;
    }
    return &f;
}

bool SheetPage::setText(int id, std::string text) {
    Field* f = editable(id);
    if (!f) return false;
    f->text = std::move(text);
    onChanged(id);
    return true;
}

bool SheetPage::setChecked(int id, bool checked) {
    Field* f = editable(id);
    if (!f) return false;
    // Checking a button clears its whole group, itself included, before it is set below. onChanged
    // runs once, for the chosen button and not for those cleared.
    if (f->kind == FieldKind::Radio && checked) {
        for (auto& other : fields_)
            if (other.kind == FieldKind::Radio && other.group == f->group) other.checked = false;
    }
    f->checked = checked;
    onChanged(id);
    return true;
}

bool SheetPage::select(int id, int index) {
    Field* f = editable(id);
    if (!f) return false;
    // -1 is allowed and clears the selection; with three items the range is -1 to 2.
    if (index < -1 || index >= static_cast<int>(f->items.size())) return false;
    f->selected = index;
    onChanged(id);
    return true;
}

bool SheetPage::selectText(int id, const std::string& text) {
    if (!hasField(id)) return false;
    const auto& items = field(id).items;
    const auto it = std::find(items.begin(), items.end(), text);
    if (it == items.end()) return false;
    return select(id, static_cast<int>(it - items.begin()));
}

bool SheetPage::press(int id, SheetPresenter& presenter) {
    if (!editable(id)) return false;
    onPressed(id, presenter);
    return true;
}

}  // namespace qel::targetgui
