/*
 * Manages the registers of a loaded definition: which of them appear as rows, what values the core
 * reports for them, and where the bit-field controls go. A definition has to be loaded before
 * there is anything to show or read. The display mode and each register's listed state decide the
 * rows, so the commands that change either one rebuild them. Rows are bare pointers to registers
 * that the definition owns.
 */
#include "host/datawin/register/register_list_model.h"

#include "host/frame/app/mcu_queries.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace qel::host {

namespace {

const char* const kTitle = "Register Window";
// IN1_Get_all_reg's table: the register numbers 0-35.

}  // namespace

RegisterListModel::RegisterListModel(RegisterAccess access) : access_(std::move(access)) {
    // The callback captures this object's address, so the model must not move while the callback
    // can be called. A bank number other than 1 selects bank 0.
    access_.selectBank = [this](int bank) { bank == 1 ? Bank1() : Bank0(); };
}

int RegisterListModel::LoadDefinitionFile(const std::filesystem::path& file) {
    const auto text = ReadRegisterFileText(file, access_.errors);
    if (!text) return 0;
    std::istringstream in(*text);
    return LoadDefinition(in, file.string());
}

int RegisterListModel::LoadDefinition(std::istream& in, const std::string& file) {
    if (!ReadRegisterDefinition(in, definition_, access_.errors, file)) return 0;
    for (const auto& reg : definition_.registers) reg->SetAccess(&access_);
    // The mode has to be set before the rows are built, because filtered reads it. A failed load
    // returns earlier and leaves mode and rows as they were.
    mode_ = definition_.mode;
    RebuildRows();
    if (mode_ == 0 && onTitle_) onTitle_(std::string("0 Bank - ") + kTitle);
    return 1;
}

int RegisterListModel::ReadRegisters() {
    const CoreFunctions* core = access_.core;
    // Without a core or either of the two functions this returns 0 and shows no error.
    if (!core || !core->IN1_Get_all_reg || !core->IN1_Get_reg) return 0;
    // One round trip for the whole table; a number outside it still asks the
    // core, which answers with its error.
    std::array<std::uint32_t, kCoreRegisterCount> values{};
    if (!core->IN1_Get_all_reg(values.data())) {
        access_.errors.current();
        return 0;
    }
    for (const auto& reg : definition_.registers) {
        std::uint32_t value = 0;
        if (reg->Number() < values.size()) {
            value = values[reg->Number()];
        } else {
            const char* name = nullptr;
            std::int32_t digits = 0;
            // Registers earlier in the list already have their new values when this fails; the
            // failing one and those after it keep their old ones.
            if (!core->IN1_Get_reg(static_cast<std::int32_t>(reg->Number()), &name, &value, &digits)) {
                access_.errors.current();
                return 0;
            }
        }
        reg->SetValue(value);
    }
    return 1;
}

// Modes 0 and 2 hide bank 1 registers, modes 1, 3 and 5 hide bank 0 registers, and modes 4 and 6
// hide nothing. Registers of other classes pass in every mode.
bool RegisterListModel::filtered(const CRegData& reg) const {
    const bool bank0 = dynamic_cast<const CBank0Reg*>(&reg) != nullptr;
    const bool bank1 = dynamic_cast<const CBank1Reg*>(&reg) != nullptr;
    switch (mode_) {
    case 0:
    case 2: return bank1;
    case 1:
    case 3:
    case 5: return bank0;
    default: return false;
    }
}

void RegisterListModel::RebuildRows() {
    rows_.clear();
    for (const auto& reg : definition_.registers)
        if (reg->Listed() == 1 && !filtered(*reg)) rows_.push_back(reg.get());
}

std::string RegisterListModel::RadixText(const CRegData& reg) {
    switch (reg.Radix()) {
    case 2: return "Bin";
    case 10: return "Dec";
    default: return "Hex";
    }
}

std::uint32_t RegisterListModel::Background(const CRegData& reg) const {
    return dynamic_cast<const CBank1Reg*>(&reg) ? kBank1Background : kRowBackground;
}

std::uint32_t RegisterListModel::ValueColour(const CRegData& reg) const {
    return reg.Changed() ? kRegisterValueRed : kRegisterValueBlack;
}

void RegisterListModel::Bank0() {
    // Modes 2 and 3 form their own bank pair, in which a switch leaves the title alone. From any
    // other mode, 4 to 6 included, the command leads to mode 0 and sets the title.
    if (mode_ == 2 || mode_ == 3) {
        mode_ = 2;
    } else {
        mode_ = 0;
        if (onTitle_) onTitle_(std::string(" 0 Bank - ") + kTitle);
    }
    RebuildRows();
}

void RegisterListModel::Bank1() {
    if (mode_ == 2 || mode_ == 3) {
        mode_ = 3;
    } else {
        mode_ = 1;
        if (onTitle_) onTitle_(std::string(" 1 Bank - ") + kTitle);
    }
    RebuildRows();
}

void RegisterListModel::HideDpr() {
    // Only mode 4 leads to 5; every other mode, a bank mode included, goes to 4 first.
    mode_ = mode_ == 4 ? 5 : 4;
    RebuildRows();
}

void RegisterListModel::RadixStep() {
    if (rows_.empty()) return;
    // The first row decides for all: 16 becomes 10, 10 becomes 2, and anything else becomes 16.
    // Rows with mixed radixes therefore agree after one step, while registers that are not listed
    // keep theirs.
    const std::uint32_t first = rows_.front()->Radix();
    const std::uint32_t next = first == 16 ? 10 : first == 10 ? 2 : 16;
    for (CRegData* row : rows_) row->SetRadix(next);
}

void RegisterListModel::SetRowRadix(int row, std::uint32_t radix) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    rows_[static_cast<std::size_t>(row)]->SetRadix(radix);
}

void RegisterListModel::ToggleFlags() {
    hideFlags_ = !hideFlags_;
    // Flag registers appear as list rows exactly while their bit-field area is hidden. The listed
    // state must change before RebuildRows, which tests it.
    for (CFlagReg* flags : definition_.flagRegisters) flags->SetListed(hideFlags_ ? 1 : 0);
    RebuildRows();
}

int RegisterListModel::ToggleRadix(int currentWidth) {
    hideRadix_ = !hideRadix_;
    if (hideRadix_) {
        radixWidth_ = currentWidth;
        return 0;
    }
    // With no width remembered, a column shown again would be 0 pixels wide, so the fallback is
    // used.
    return radixWidth_ > 0 ? radixWidth_ : kRadixColumnFallbackWidth;
}

bool RegisterListModel::Checked(std::uint32_t command, int row) const {
    const auto radix = [&]() -> std::uint32_t {
        // Without a valid row the radix is 0, which matches none of the three radix items and
        // leaves them all unchecked.
        if (row < 0 || row >= static_cast<int>(rows_.size())) return 0;
        return rows_[static_cast<std::size_t>(row)]->Radix();
    };
    switch (command) {
    case register_command::kHex: return radix() == 16;
    case register_command::kDec: return radix() == 10;
    case register_command::kBin: return radix() == 2;
    case register_command::kHideRadix: return hideRadix_;
    case register_command::kHideFlags: return hideFlags_;
    case register_command::kHideDpr: return mode_ == 5;
    case register_command::kBank0: return mode_ == 0 || mode_ == 2;
    case register_command::kBank1: return mode_ == 1 || mode_ == 3;
    default: return false;
    }
}

RegisterLayout RegisterListModel::Layout(int width, int height, int charWidth, int charHeight) const {
    RegisterLayout layout;
    if (hideFlags_) {
        layout.list = {0, 0, width, height};
        return layout;
    }
    // With characters of 8 x 16, h is 19 and a field of 3 cells is 33 wide. In a view 100 wide
    // three of them reach x = 99; a fourth would end at 132, so it starts a new row at y = 38. Two
    // rows make an area of 76.
    const int h = charHeight + 3;
    int x = 0;
    int y = 0;
    const auto filler = [&](int from) {
        // A field wider than the view leaves nothing to fill.
        const int rest = std::max(0, width - from);
        layout.fillers.push_back({{from, y, rest, h}, {from, y + h, rest, h}});
    };
    for (const CFlagReg* flags : definition_.flagRegisters) {
        for (int i = 0; i < flags->FieldCount(); ++i) {
            const CFlagData& field = flags->Field(i);
            // The reader bounds widths to 32 bits; names are short.
            const int cells = std::max(static_cast<int>(std::min<std::size_t>(field.Name().size(), 256)),
                                       static_cast<int>(field.Width()));
            const int w = (charWidth + 3) * cells;
            // A width of 0 never wraps and puts all fields in one row. The filler has to be placed
            // before y changes, because the lambda uses the current y.
            if (width != 0 && x + w > width) {
                filler(x);
                x = 0;
                y += 2 * h;
            }
            layout.fields.push_back({{x, y, w, h}, {x, y + h, w, h}});
            x += w;
        }
    }
    if (layout.fields.empty()) {
        layout.list = {0, 0, width, height};
        return layout;
    }
    filler(x);
    layout.areaHeight = y + 2 * h;
    // Rows were placed from y = 0, since their number is known only now; this shift moves the area
    // to the bottom edge. With a height of 300 and an area of 76 it is 224, which is also the
    // list's height.
    const int down = height - layout.areaHeight;
    for (auto& [button, value] : layout.fields) {
        button.y += down;
        value.y += down;
    }
    for (auto& [button, value] : layout.fillers) {
        button.y += down;
        value.y += down;
    }
    layout.list = {0, 0, width, height - layout.areaHeight};
    return layout;
}

}  // namespace qel::host
