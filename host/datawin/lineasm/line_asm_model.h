// The line-assemble dialog without its window: a live disassembly listing
// around an address, one line of assembler source assembled into target
// memory at the current address, and the step on to the next instruction,
// so that several lines can be typed in a row.
#pragma once

#include "host/frame/app/core_functions.h"
#include "host/frame/dialogs/dialog_errors.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qel::host {

inline constexpr const char* kLineAsmSection = "LINEASM";

struct LineAsmRow {
    std::uint32_t address = 0;
    std::string text;
};

class LineAsmModel {
public:
    // `warn` asks the yes/no question when a new instruction is longer than
    // the one it replaces; true for Yes.
    LineAsmModel(const CoreFunctions& core, DialogErrors errors, std::function<bool(const std::string&)> warn);

    // Whether the target has the M and X mode flags (service 1011).
    bool hasModeFlags() const { return modeFlags_; }
    std::string formatAddress(std::uint32_t address) const;

    // The fields as the dialog shows them.
    std::string addressText;
    std::string codeText;
    bool warning = true;
    bool nop = true;
    std::uint32_t mFlag = 0;
    std::uint32_t xFlag = 0;
    enum class Field { Address, Code };
    Field focus = Field::Address;

    std::uint32_t current() const { return current_; }
    std::uint32_t top() const { return top_; }
    const std::vector<LineAsmRow>& listing() const { return listing_; }
    int selectedRow() const { return selected_; }
    int rows() const { return rows_; }

    // Presets the address; the code field takes the focus.
    void SetAddress(std::uint32_t address);
    // Lines the list shows (at least 2); the listing is filled again.
    void setRows(int rows);
    // Fills the listing from `address` (made the top after a map check when
    // `newTop`) or from the current top; true when the current address is
    // a listed row, which is then selected.
    bool FillListing(bool newTop, std::uint32_t address);
    // The start of the instruction that ends at `address`, found by
    // disassembling forwards from up to 20 bytes before it.
    std::uint32_t PreviousInstructionAddress(std::uint32_t address) const;

    // Enter: in the address field it moves the listing; in the code field
    // it assembles the line at the current address and moves on.
    void Assemble(bool inAddressField);
    // A row chosen in the list becomes the current address.
    void selectRow(int row);
    // An arrow key in the list; true when the listing moved.
    enum class Key { Left, Up, Right, Down };
    bool key(Key key);
    // The M or X choice changed.
    void modeFlagsChanged();

    // [LINEASM]: the flags (targets that have them), WARNING, NOP and the
    // dialog's place "left,top,width,height,".
    void LoadSettings();
    void SaveSettings(const std::optional<std::array<int, 4>>& place) const;
    static std::optional<std::array<int, 4>> parsePlace(const std::string& text);
    std::optional<std::array<int, 4>> storedPlace() const { return place_; }

private:
    void setModeFlags() const;
    bool disassembleTo(std::uint32_t from, std::uint32_t to) const;
    void disableBreaksBetween(std::uint32_t from, std::uint32_t to) const;
    bool makeAsm(const std::string& line);

    const CoreFunctions& core_;
    DialogErrors errors_;
    std::function<bool(const std::string&)> warn_;
    bool modeFlags_ = false;
    std::int32_t digits_ = 6;
    std::uint32_t current_ = 0;
    std::uint32_t top_ = 0;
    int rows_ = 2;
    int selected_ = -1;
    std::vector<LineAsmRow> listing_;
    std::optional<std::array<int, 4>> place_;
};

}  // namespace qel::host
