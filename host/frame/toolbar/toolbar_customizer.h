// What the tool-bar customisation dialog edits, without any window: the
// buttons a bar may hold (its catalogue), the buttons it holds now, and the
// person's adding, removing, moving and resetting. The dialog and its owner
// only ever hold command ids, so rebuilding the bar after each change leaves
// nothing pointing into it.
#pragma once

#include "host/frame/toolbar/toolbar_layout.h"
#include "platform/portable_types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qel::host {

// A command a bar may show, with the label the lists give it.
struct ToolBarCommand {
    std::uint32_t id = 0;
    std::string label;
};

class QEL_EXPORT ToolBarCustomizer {
public:
    // The label of id 0 in both lists.
    static constexpr const char* kSeparatorLabel = "Separator";

    // Buttons may not be inserted or deleted while Shift is held (0), else 1.
    static int query(bool shiftHeld) { return shiftHeld ? 0 : 1; }

    // Ids that are neither 0 nor in the catalogue are dropped from the
    // defaults and the current buttons, and a command shown twice keeps its
    // first place, so every list entry names one thing the bar can show.
    ToolBarCustomizer(std::vector<ToolBarCommand> catalogue, const ToolBarButtons& defaults,
                      const ToolBarButtons& current);

    // What may be added: a separator first (always offered), then every
    // command of the catalogue not on the bar, in catalogue order.
    ToolBarButtons available() const;
    const ToolBarButtons& current() const { return current_; }
    const ToolBarButtons& defaults() const { return defaults_; }
    std::string label(std::uint32_t id) const;

    // Each returns false and changes nothing for a position outside its
    // list or while Shift is held. `position` in add is where the new button
    // goes in the current list (its size: at the end). Moving a button
    // deletes it and inserts it again, so Shift refuses moves too.
    bool add(std::size_t availableIndex, std::size_t position, bool shiftHeld);
    bool remove(std::size_t position, bool shiftHeld);
    bool moveUp(std::size_t position, bool shiftHeld);
    bool moveDown(std::size_t position, bool shiftHeld);
    // The default buttons again.
    void reset() { current_ = defaults_; }

    // The bar as the customisation leaves it: separators only (or nothing)
    // gives the defaults.
    ToolBarButtons finish() const { return afterCustomising(current_, defaults_); }

private:
    bool known(std::uint32_t id) const;
    ToolBarButtons usable(const ToolBarButtons& buttons, bool dropRepeats) const;

    std::vector<ToolBarCommand> catalogue_;
    ToolBarButtons defaults_;
    ToolBarButtons current_;
};

}  // namespace qel::host
