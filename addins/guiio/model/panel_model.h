// One panel's list of items and its editing state: items newest first,
// control ids, edit modes, grid, scroll position, visible rectangle and
// paste buffer. The view makes and moves the controls; this decides.
#pragma once

#include "addins/guiio/model/panel_commands.h"
#include "addins/guiio/model/panel_geometry.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace qel::guiio {

template <class Item>
class PanelModel {
public:
    explicit PanelModel(PanelKind kind) : kind_(kind) {}

    PanelKind kind() const { return kind_; }
    // Newest first.
    const std::vector<Item>& items() const { return items_; }
    std::vector<Item>& items() { return items_; }
    bool empty() const { return items_.empty(); }

    // The control id the next item gets.
    int nextId() const { return nextId_; }
    // Puts the item at the head with the next control id; it becomes the
    // current item.
    Item& add(Item item) {
        item.controlId = nextId_++;
        items_.insert(items_.begin(), std::move(item));
        current_ = items_.front().controlId;
        return items_.front();
    }
    // Removes the item; the current item moves to the next one in the list
    // (the newest when it was the last). False when no item has the id.
    bool remove(int controlId) {
        const auto found = position(controlId);
        if (!found) return false;
        const std::size_t at = *found;
        items_.erase(items_.begin() + std::ptrdiff_t(at));
        if (current_ == controlId) {
            if (items_.empty())
                current_.reset();
            else
                current_ = items_[at < items_.size() ? at : 0].controlId;
        }
        return true;
    }
    // Empties the list; control ids restart at 1.
    void clear() {
        items_.clear();
        current_.reset();
        nextId_ = 1;
    }

    Item* find(int controlId) {
        const auto found = position(controlId);
        return found ? &items_[*found] : nullptr;
    }
    // The newest item whose rectangle, grown by grow, holds the point.
    Item* itemAt(int x, int y, int grow = 0) {
        for (Item& item : items_)
            if (item.rect.grown(grow).holds(x, y)) return &item;
        return nullptr;
    }
    // Ids of the items wholly inside the band, oldest first.
    std::vector<int> idsInside(PanelRect band) const {
        const PanelRect b = band.normalised();
        std::vector<int> ids;
        for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
            const PanelRect& r = it->rect;
            if (r.left >= b.left && r.right <= b.right && r.top >= b.top && r.bottom <= b.bottom)
                ids.push_back(it->controlId);
        }
        return ids;
    }
    // The item after the given one towards older items; the newest after
    // the oldest.
    std::optional<int> nextAfter(int controlId) const {
        if (items_.empty()) return std::nullopt;
        const auto found = position(controlId);
        if (!found || *found + 1 >= items_.size()) return items_.front().controlId;
        return items_[*found + 1].controlId;
    }

    std::optional<int> currentId() const { return current_; }
    Item* current() { return current_ ? find(*current_) : nullptr; }
    void setCurrent(std::optional<int> controlId) { current_ = controlId; }

    PanelModes& modes() {
        modes_.empty = items_.empty();
        modes_.pasteEmpty = pasteRect_.left == -1;
        return modes_;
    }
    PanelCommandState commandState(std::uint32_t command) { return guiio::commandState(kind_, modes(), command); }

    GridStep grid() const { return grid_; }
    ScrollPosition scroll() const { return scroll_; }
    // The client rectangle moved by the scroll position, in canvas pixels.
    PanelRect visible() const { return {scroll_.x, scroll_.y, scroll_.x + client_.x, scroll_.y + client_.y}; }
    void setScroll(ScrollPosition position) { scroll_ = position; }
    void setClientSize(int width, int height) { client_ = {width, height}; }
    int clientWidth() const { return client_.x; }
    int clientHeight() const { return client_.y; }

    // The copied item's rectangle and kind; empty while its left edge is -1.
    PanelRect pasteRect() const { return pasteRect_; }
    int pasteKind() const { return pasteKind_; }
    void copy(PanelRect rect, int kind) {
        pasteRect_ = rect;
        pasteKind_ = kind;
    }
    // Moves the buffer one cascade step; the step tells the view where the
    // new item goes and whether to scroll first.
    PasteStep nextPaste() {
        const PasteStep step = cascadePaste(pasteRect_, visible(), grid_);
        pasteRect_ = step.rect;
        return step;
    }

private:
    std::optional<std::size_t> position(int controlId) const {
        const auto it = std::find_if(items_.begin(), items_.end(),
                                     [controlId](const Item& item) { return item.controlId == controlId; });
        if (it == items_.end()) return std::nullopt;
        return std::size_t(it - items_.begin());
    }

    PanelKind kind_;
    std::vector<Item> items_;
    int nextId_ = 1;
    std::optional<int> current_;
    PanelModes modes_;
    GridStep grid_;
    ScrollPosition scroll_;
    ScrollPosition client_;
    PanelRect pasteRect_{-1, -1, -1, -1};
    int pasteKind_ = -1;
};

}  // namespace qel::guiio
