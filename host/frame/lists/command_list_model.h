// One run of a list dialog without its window: the list read from the
// initialisation file, edited in memory, and written back whole on Close.
// Which buttons are usable follows the selection.
#pragma once

#include "host/frame/lists/command_list_entry.h"
#include "platform/portable_types.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace qel::host::lists {

struct ButtonState {
    bool run = false;
    bool edit = false;  // Edit, Delete, Up and Down alike
};

class QEL_EXPORT CommandListModel {
public:
    CommandListModel(const ListKind& kind, std::filesystem::path profile) : kind_(kind), profile_(std::move(profile)) {}

    // Reads the list; values that are not entries are left out.
    void load();
    // Replaces the whole section with the list as it stands.
    bool save() const;

    const ListKind& kind() const { return kind_; }
    const std::vector<ListEntry>& entries() const { return entries_; }
    std::optional<std::size_t> selection() const { return selection_; }
    void select(std::optional<std::size_t> index);
    ButtonState buttons(bool macroEngineLoaded) const;

    // False (the caller beeps) when the list is full.
    bool add(ListEntry entry);
    // Replaces the selected entry in its place and keeps it selected.
    void replaceSelected(ListEntry entry);
    void removeSelected();
    void moveSelected(int step);

private:
    const ListKind& kind_;
    std::filesystem::path profile_;
    std::vector<ListEntry> entries_;
    std::optional<std::size_t> selection_;
};

}  // namespace qel::host::lists
