/*
 * Keeps the rows, the selected index and the add mode, and answers what a key, a click or a button
 * may do with them. Nothing here changes a breakpoint in the core: a key or double click only
 * returns the action wanted, and the rows change when setRows brings a new table. The selection is
 * -1 or a valid row index; setRows, select and key keep it so, and toggleSelected relies on it
 * when it indexes the rows.
 */
#include "host/srcwin/break_list_model.h"

#include <algorithm>
#include <cstdio>

namespace qel::host {
namespace {

constexpr int kPageRows = 10;
constexpr int kMaxAddressDigits = 8;

}  // namespace

// The clamp bounds the width given to snprintf in rowText, so the address fits the buffer there.
BreakListModel::BreakListModel(int addressDigits)
    : addressDigits_(std::clamp(addressDigits, 1, kMaxAddressDigits)) {}

void BreakListModel::setRows(std::vector<BreakRow> rows) {
    rows_ = std::move(rows);
    const int count = static_cast<int>(rows_.size());
    // For an empty table this gives -1, so the selection goes away with the last row.
    if (selected_ >= count) selected_ = count - 1;
}

std::string BreakListModel::rowText(std::size_t row) const {
    if (row >= rows_.size()) return {};
    const BreakRow& entry = rows_[row];
    char text[64];
    // The star marks a disabled breakpoint: address 1F with four digits reads "* 001F".
    std::snprintf(text, sizeof text, "%c %0*X", entry.enabled ? ' ' : '*', addressDigits_,
                  static_cast<unsigned>(entry.address));
    std::string out = text;
    if (entry.line != 0) {
        std::snprintf(text, sizeof text, "   [%5d]  ", entry.line);
        out += text;
        out += entry.file;
    }
    return out;
}

std::size_t BreakListModel::extentInCharacters() const {
    std::size_t widest = 0;
    for (std::size_t row = 0; row < rows_.size(); ++row) widest = std::max(widest, rowText(row).size());
    return widest + 1;
}

void BreakListModel::select(int row) {
    selected_ = row >= 0 && row < static_cast<int>(rows_.size()) ? row : -1;
}

BreakAction BreakListModel::toggleSelected() const {
    if (selected_ < 0) return BreakAction::None;
    return rows_[static_cast<std::size_t>(selected_)].enabled ? BreakAction::Disable
                                                              : BreakAction::Enable;
}

BreakAction BreakListModel::key(BreakKey key) {
    const int last = static_cast<int>(rows_.size()) - 1;
    if (last < 0) return BreakAction::None;
    const auto move = [&](int by) {
        // With nothing selected, a downward move picks the first row whatever its distance, and an
        // upward one does nothing.
        if (selected_ < 0) {
            if (by > 0) selected_ = 0;
            return;
        }
        // Stops at the ends: with 25 rows, PageDown from row 20 gives 24, not 30.
        selected_ = std::clamp(selected_ + by, 0, last);
    };
    switch (key) {
    case BreakKey::Space: return toggleSelected();
    case BreakKey::Delete: return selected_ >= 0 ? BreakAction::Delete : BreakAction::None;
    case BreakKey::PageUp: move(-kPageRows); break;
    case BreakKey::PageDown: move(kPageRows); break;
    case BreakKey::Home: selected_ = 0; break;
    case BreakKey::End: selected_ = last; break;
    case BreakKey::Up:
    case BreakKey::Left: move(-1); break;
    case BreakKey::Down:
    case BreakKey::Right: move(1); break;
    }
    return BreakAction::None;
}

BreakAction BreakListModel::doubleClick(int row) {
    select(row);
    return toggleSelected();
}

bool BreakListModel::setMode(Mode mode) {
    if (mode == Mode::FileAndLine && !sourceLines_) return false;
    if (mode == mode_) return false;
    mode_ = mode;
    return true;
}

void BreakListModel::setSourceLines(bool available) {
    sourceLines_ = available;
    // FileAndLine must not outlast the source lines, as setMode refuses to enter it without them.
    if (!available) mode_ = Mode::Address;
}

bool BreakListModel::enabled(int id) const {
    namespace b = break_button;
    const bool fileMode = mode_ == Mode::FileAndLine;
    const bool hasRows = !rows_.empty();
    const bool hasSelection = selected_ >= 0;
    switch (id) {
    case b::kAddressCombo: return !fileMode;
    case b::kFileEdit:
    case b::kLineEdit:
    case b::kRefer: return fileMode;
    case b::kDelAll:
    case b::kAllEnable:
    case b::kAllDisable: return hasRows;
    case b::kDel:
    case b::kEnable:
    case b::kDisable:
    case b::kView: return hasSelection;
    case b::kFileMode:
    case b::kLineLabel: return sourceLines_;
    case b::kAdd:
    case b::kClose:
    case b::kAddressMode: return true;
    default: return false;
    }
}

}  // namespace qel::host
