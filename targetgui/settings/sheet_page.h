// A page of a settings sheet without a toolkit: its controls as fields that a
// presenter draws and edits, the check that runs when the page is left, and
// what its OK writes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qel::targetgui {

enum class FieldKind {
    Text,    // an edit field
    Check,   // a check box
    Choice,  // a drop-down list
    Radio,   // one button of a group; `group` names the group
    Label,   // a text to read
    Button,  // a push button handled by the page
    Level,   // a display-only H/L slider: selected 0 low, 1 high, 2 between
};

struct Field {
    int id = 0;
    FieldKind kind = FieldKind::Text;
    std::string label{};
    std::string text{};
    bool checked = false;
    std::vector<std::string> items{};
    int selected = -1;
    int group = 0;
    bool visible = true;
    bool enabled = true;
    // Shown but not editable: edits beep and change nothing.
    bool readOnly = false;

    // The text of the selected item, empty when none is selected.
    std::string selectedText() const;
};

class SheetPresenter;

class SheetPage {
public:
    SheetPage(std::string caption, int helpContext) : caption_(std::move(caption)), helpContext_(helpContext) {}
    virtual ~SheetPage() = default;
    SheetPage(const SheetPage&) = delete;
    SheetPage& operator=(const SheetPage&) = delete;

    const std::string& caption() const { return caption_; }
    int helpContext() const { return helpContext_; }
    const std::vector<Field>& fields() const { return fields_; }
    const Field& field(int id) const;
    bool hasField(int id) const;

    // The page's first showing reads its settings; later showings only
    // refresh what depends on other pages.
    void activate(SheetPresenter& presenter);
    bool initialised() const { return initialised_; }

    // Edits as a person makes them. False (with a beep) when the field is
    // read-only, disabled or hidden, or the item does not exist.
    bool setText(int id, std::string text);
    bool setChecked(int id, bool checked);
    bool select(int id, int index);
    bool selectText(int id, const std::string& text);
    bool press(int id, SheetPresenter& presenter);

    // The field to select and focus when the page may not be left.
    virtual std::optional<int> checkLeave() { return std::nullopt; }
    // Writes the page's settings; only called for pages that were shown.
    virtual void save() {}

protected:
    Field& add(Field field);
    Field& mutableField(int id);
    virtual void initialise(SheetPresenter& presenter) = 0;
    virtual void onActivate() {}
    virtual void onChanged(int /*id*/) {}
    virtual void onPressed(int /*id*/, SheetPresenter& /*presenter*/) {}

private:
    Field* editable(int id);

    std::string caption_;
    int helpContext_;
    std::vector<Field> fields_;
    bool initialised_ = false;
};

}  // namespace qel::targetgui
