// The software break window without its drawing: the rows that mirror the
// core's breakpoint table, the selection and the list's keys, the add mode
// and which buttons can be pressed.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel::host {

// The window's button ids.
namespace break_button {
inline constexpr int kClose = 8;
inline constexpr int kDel = 135;
inline constexpr int kDelAll = 136;
inline constexpr int kAdd = 137;
inline constexpr int kRefer = 141;
inline constexpr int kEnable = 266;
inline constexpr int kDisable = 267;
inline constexpr int kAllEnable = 268;
inline constexpr int kAllDisable = 269;
inline constexpr int kView = 1301;
inline constexpr int kAddressCombo = 1242;
inline constexpr int kFileEdit = 188;
inline constexpr int kLineEdit = 140;
inline constexpr int kAddressMode = 1051;
inline constexpr int kFileMode = 1034;
inline constexpr int kLineLabel = 1269;
}  // namespace break_button

struct BreakRow {
    std::uint32_t address = 0;
    bool enabled = true;
    int line = 0;  // 0: no source line
    std::string file;
};

enum class BreakKey { Space, Delete, PageUp, PageDown, Home, End, Up, Down, Left, Right };
// What a key or a double click asks of the core for the selected row.
enum class BreakAction { None, Enable, Disable, Delete };

class QEL_EXPORT BreakListModel {
public:
    enum class Mode { Address, FileAndLine };

    // `addressDigits`: hexadecimal digits of a target address.
    explicit BreakListModel(int addressDigits);

    // The table again; the selected row index stays, moved onto the last row
    // when the table got shorter.
    void setRows(std::vector<BreakRow> rows);
    const std::vector<BreakRow>& rows() const { return rows_; }
    std::string rowText(std::size_t row) const;
    // Characters the widest row needs, one more for the margin.
    std::size_t extentInCharacters() const;

    int selected() const { return selected_; }
    void select(int row);
    BreakAction key(BreakKey key);
    // A double click on a row: selects it and toggles it.
    BreakAction doubleClick(int row);
    BreakAction toggleSelected() const;

    Mode mode() const { return mode_; }
    // False when the mode did not change.
    bool setMode(Mode mode);
    // Without source lines only the address mode is possible.
    void setSourceLines(bool available);
    bool sourceLines() const { return sourceLines_; }

    bool enabled(int id) const;

private:
    int addressDigits_;
    std::vector<BreakRow> rows_;
    int selected_ = -1;
    Mode mode_ = Mode::Address;
    bool sourceLines_ = true;
};

}  // namespace qel::host
