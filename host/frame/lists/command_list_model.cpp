/*
 * Holds one command list between reading it from the profile and writing it back. load fills the
 * entries and clears the selection, the edit methods work in memory, and save writes the result.
 * The selection is empty or a valid index, and each method that shortens or reorders the list
 * keeps it so.
 */
#include "host/frame/lists/command_list_model.h"

#include "platform/settings/private_profile.h"

#include <charconv>

namespace qel::host::lists {
namespace {

// "Window Cnt" is written as text and read as a decimal number; a count
// beyond the list's size reads no more than fits.
std::size_t storedCount(const settings::PrivateProfile& profile, const ListKind& kind) {
    const std::string text = profile.getString(kind.section, kind.countKey, "0");
    long count = 0;
    std::from_chars(text.data(), text.data() + text.size(), count);
    // Unreadable text leaves 0, a negative count gives 0, and 300 gives 256.
    return count < 0 ? 0 : std::min(std::size_t(count), kMaxEntries);
}

}  // namespace

void CommandListModel::load() {
    entries_.clear();
    selection_.reset();
    const settings::PrivateProfile profile(profile_);
    const std::size_t count = storedCount(profile, kind_);
    for (std::size_t i = 0; i < count; ++i) {
        // A value that does not parse is skipped and later entries close up, so an index here can
        // differ from the stored key until save renumbers from 0.
        if (auto entry = parseEntry(profile.getString(kind_.section, std::to_string(i)))) {
            entries_.push_back(std::move(*entry));
        }
    }
}

bool CommandListModel::save() const {
    settings::PrivateProfile profile(profile_);
    // The section goes as a whole, so keys of a longer earlier list go too.
    bool written = profile.deleteSection(kind_.section) &&
                   profile.putString(kind_.section, kind_.countKey, std::to_string(entries_.size()));
    // The first failed write ends the loop. The section is already gone by then, so the file may
    // hold only part of the list.
    for (std::size_t i = 0; written && i < entries_.size(); ++i) {
        written = profile.putString(kind_.section, std::to_string(i), entries_[i].stored());
    }
    return written;
}

void CommandListModel::select(std::optional<std::size_t> index) {
    // An index past the end clears the selection instead of keeping the old one.
    selection_ = index && *index < entries_.size() ? index : std::nullopt;
}

ButtonState CommandListModel::buttons(bool macroEngineLoaded) const {
    const bool selected = selection_.has_value();
    return ButtonState{selected && kind_.canRun && macroEngineLoaded, selected};
}

bool CommandListModel::add(ListEntry entry) {
    if (entries_.size() >= kMaxEntries) return false;
    entries_.push_back(std::move(entry));
    return true;
}

void CommandListModel::replaceSelected(ListEntry entry) {
    if (selection_) entries_[*selection_] = std::move(entry);
}

void CommandListModel::removeSelected() {
    if (!selection_) return;
    entries_.erase(entries_.begin() + std::ptrdiff_t(*selection_));
    if (entries_.empty()) {
        selection_.reset();
    } else if (*selection_ >= entries_.size()) {
        selection_ = entries_.size() - 1;
    }
}

void CommandListModel::moveSelected(int step) {
    if (!selection_ || (step != -1 && step != 1)) return;
    const std::size_t from = *selection_;
    // The ends do not wrap; the test also keeps from - 1 from going below zero.
    if ((step < 0 && from == 0) || (step > 0 && from + 1 >= entries_.size())) return;
    const std::size_t to = step < 0 ? from - 1 : from + 1;
    std::swap(entries_[from], entries_[to]);
    // The selection follows the entry, so repeated moves carry the same one along.
    selection_ = to;
}

}  // namespace qel::host::lists
