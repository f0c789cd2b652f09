/*
 * Edits a bar's list of command ids against a catalogue fixed at construction. The constructor
 * cleans the catalogue before the two button lists, because usable() looks their ids up in it. The
 * offered list is worked out afresh from catalogue_ and current_, so an index into it holds only
 * until the next accepted edit. Edits test Shift and the bounds before they touch current_.
 */
#include "host/frame/toolbar/toolbar_customizer.h"

#include <algorithm>
#include <utility>

namespace qel::host {

ToolBarCustomizer::ToolBarCustomizer(std::vector<ToolBarCommand> catalogue, const ToolBarButtons& defaults,
                                     const ToolBarButtons& current)
    : catalogue_(std::move(catalogue)) {
    // A catalogue id listed twice would be offered twice.
    std::vector<ToolBarCommand> unique;
    for (ToolBarCommand& command : catalogue_) {
        const bool seen = std::any_of(unique.begin(), unique.end(),
                                      [&](const ToolBarCommand& c) { return c.id == command.id; });
        // Id 0 stands for the separator, so a catalogue entry may not claim it.
        if (command.id != 0 && !seen) unique.push_back(std::move(command));
    }
    catalogue_ = std::move(unique);
    defaults_ = usable(defaults, false);
    current_ = usable(current, true);
}

bool ToolBarCustomizer::known(std::uint32_t id) const {
    return std::any_of(catalogue_.begin(), catalogue_.end(), [id](const ToolBarCommand& c) { return c.id == id; });
}

ToolBarButtons ToolBarCustomizer::usable(const ToolBarButtons& buttons, bool dropRepeats) const {
    ToolBarButtons kept;
    for (const std::uint32_t id : buttons) {
        if (id != 0 && !known(id)) continue;
        // Separators may repeat, commands may not: with dropRepeats, 5, 0, 5, 0 becomes 5, 0, 0.
        if (id != 0 && dropRepeats && std::find(kept.begin(), kept.end(), id) != kept.end()) continue;
        kept.push_back(id);
    }
    return kept;
}

ToolBarButtons ToolBarCustomizer::available() const {
    ToolBarButtons offered{0};
    for (const ToolBarCommand& command : catalogue_) {
        if (std::find(current_.begin(), current_.end(), command.id) == current_.end())
            offered.push_back(command.id);
    }
    return offered;
}

std::string ToolBarCustomizer::label(std::uint32_t id) const {
    if (id == 0) return kSeparatorLabel;
    for (const ToolBarCommand& command : catalogue_) {
        if (command.id == id) return command.label;
    }
    return {};
}

bool ToolBarCustomizer::add(std::size_t availableIndex, std::size_t position, bool shiftHeld) {
    // Taken before the insertion, which changes what is offered. With catalogue 5, 6, 7 and 6 on
    // the bar the offer is 0, 5, 7, so index 2 inserts 7 and index 0 a separator.
    const ToolBarButtons offered = available();
    if (!query(shiftHeld) || availableIndex >= offered.size() || position > current_.size()) return false;
    current_.insert(current_.begin() + static_cast<std::ptrdiff_t>(position), offered[availableIndex]);
    return true;
}

bool ToolBarCustomizer::remove(std::size_t position, bool shiftHeld) {
    if (!query(shiftHeld) || position >= current_.size()) return false;
    current_.erase(current_.begin() + static_cast<std::ptrdiff_t>(position));
    return true;
}

bool ToolBarCustomizer::moveUp(std::size_t position, bool shiftHeld) {
    // Position 0 is refused before position - 1 is formed, which would wrap round in an unsigned
    // type.
    if (!query(shiftHeld) || position == 0 || position >= current_.size()) return false;
    std::swap(current_[position - 1], current_[position]);
    return true;
}

bool ToolBarCustomizer::moveDown(std::size_t position, bool shiftHeld) {
    if (!query(shiftHeld) || position >= current_.size() || position + 1 == current_.size()) return false;
    std::swap(current_[position], current_[position + 1]);
    return true;
}

}  // namespace qel::host
