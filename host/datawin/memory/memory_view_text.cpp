// The memory window's texts, its selection by rows and its drag and drop.
#include "host/datawin/memaccess/shift_jis.h"
#include "host/datawin/memory/memory_view_model.h"

#include <algorithm>

namespace qel::host {

namespace mem_cmd = memory_command;

// Joins the unit_ bytes in the target's order: 12 34 is 0x1234 on a big-endian target and 0x3412
// on a little-endian one.
std::uint32_t MemoryViewModel::unitValue(const std::uint8_t* bytes) const {
    std::uint32_t value = 0;
    const bool big = bigEndianTarget();
    for (int i = 0; i < unit_; ++i) value = big ? value << 8 | bytes[i] : value | std::uint32_t{bytes[i]} << (8 * i);
    return value;
}

std::string MemoryViewModel::valueText(int line) const {
    // Lines past the end of the area have no bytes, so they give an empty text, without marks.
    if (line < 0 || line >= linesShown()) return {};
    const std::uint8_t* bytes = data_.data() + static_cast<std::size_t>(line * unit_);
    const std::uint32_t value = unitValue(bytes);
    std::string text;
    // Most significant byte first: the order binary digits and characters
    // are shown in.
    const auto significant = [&](int i) { return bigEndianTarget() ? bytes[i] : bytes[unit_ - 1 - i]; };
    const auto ascii = [&] {
        std::string shown;
        for (int i = 0; i < unit_; ++i) {
            const std::uint8_t byte = significant(i);
            shown += byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '.';
        }
        return shown;
    };
    std::uint32_t display = displayCommand_;
    // A kanji code takes two bytes. In any other unit the line falls back to hex, which also keeps
    // the pair below within one unit.
    if ((display == mem_cmd::kSjis || display == mem_cmd::kJis) && unit_ != 2) display = mem_cmd::kHex;
    switch (display) {
        case mem_cmd::kDec:
        case mem_cmd::kHex:
            text = CMemAccess::FormatValue(value, unit_, display == mem_cmd::kDec ? 10 : 16);
            break;
        case mem_cmd::kBin:
            for (int i = 0; i < unit_; ++i)
                for (int bit = 7; bit >= 0; --bit) text += (significant(i) >> bit) & 1u ? '1' : '0';
            break;
        case mem_cmd::kAscii: text = ascii(); break;
        default: {
            // The kanji byte order comes from its own setting, not from the target's: bytes 88 9F
            // make 0x889F with the high byte first, else 0x9F88. A JIS code with no Shift-JIS
            // form, or a value that is no pair, is shown as ASCII with dots.
            std::optional<std::uint16_t> pair =
                static_cast<std::uint16_t>(kanjiHighFirst_ ? bytes[0] << 8 | bytes[1] : bytes[1] << 8 | bytes[0]);
            if (display == mem_cmd::kJis) pair = jisToShiftJis(*pair);
            if (pair && isShiftJisPair(*pair)) {
                text += static_cast<char>(*pair >> 8);
                text += static_cast<char>(*pair & 0xFF);
            } else {
                text = ascii();
            }
        }
    }
    if (stopped_) text += marks(lineAddress(line));
    return text;
}

// Registers that hold the same address share one arrow, as in " <--- [A][B]". Until the registers
// have been read there are no marks.
std::string MemoryViewModel::marks(std::uint32_t address) const {
    if (!registersRead_) return {};
    std::string text;
    for (int row = 0; row < registerRows_; ++row) {
        if (registerValues_[static_cast<std::size_t>(row)] != address) continue;
        if (text.empty()) text = " <--- ";
        text += "[" + registerName(row) + "]";
    }
    return text;
}

// ---- selection ---------------------------------------------------------

int MemoryViewModel::clampRow(int row) const { return std::clamp(row, 1, visible_); }

// Row 1 is the line at the top address. With top 0x1000 and unit 2, row 3 selects 0x1004 to
// 0x1005.
void MemoryViewModel::BeginSelection(int row) {
    selectionStart_ = lineAddress(row - 1);
    selectionEnd_ = selectionStart_ + static_cast<std::uint32_t>(unit_) - 1;
}

bool MemoryViewModel::ExtendSelection(int row) {
    // Only the end moves, to the last byte of the row, so a drag upwards leaves it below the start
    // until the button is released. False tells the caller that nothing changed.
    const std::uint32_t end = top_ + static_cast<std::uint32_t>(clampRow(row) * unit_) - 1;
    if (end == selectionEnd_) return false;
    selectionEnd_ = end;
    return true;
}

void MemoryViewModel::ReleaseSelection(int row, bool selecting) {
    const auto unit = static_cast<std::uint32_t>(unit_);
    const std::uint32_t last = top_ + static_cast<std::uint32_t>(clampRow(row) * unit_) - 1;
    // A click selects just the unit of its row, whatever was selected before.
    if (!selecting) {
        selectionStart_ = last - unit + 1;
        selectionEnd_ = last;
        return;
    }
    // Dragged upwards, the two ends change places and both rows stay whole. With top 0x100 and
    // unit 4, from row 5 (0x110) to row 2 the last byte is 0x107, so the selection becomes 0x104
    // to 0x113.
    if (last < selectionStart_) {
        const std::uint32_t start = selectionStart_;
        selectionStart_ = last - unit + 1;
        selectionEnd_ = start + unit - 1;
    } else {
        selectionEnd_ = last;
    }
    // A selection wholly outside the scroll area becomes 0 to 0; one partly outside is cut to the
    // area.
    if (selectionEnd_ < areaStart_ || selectionStart_ > areaEnd_) {
        selectionStart_ = 0;
        selectionEnd_ = 0;
    } else {
        selectionStart_ = std::max(selectionStart_, areaStart_);
        selectionEnd_ = std::min(selectionEnd_, areaEnd_);
    }
}

void MemoryViewModel::CollapseSelection() {
    // Keeps the unit at the end of the selection: with unit 4 and end 0x113 the start becomes
    // 0x110.
    selectionStart_ = selectionEnd_ - static_cast<std::uint32_t>(unit_) + 1;
}

// ---- drag and drop -----------------------------------------------------

std::string MemoryViewModel::DragText() const {
    const auto [start, end] = orderedSelection();
    const auto unit = static_cast<std::uint32_t>(unit_);
    const bool characters = dialogType() == 2;
    // Blocks of whole units, read the way the lines are read.
    constexpr std::uint32_t kBlock = 4096;
    DumpMemoryCache reader(core_);
    reader.SetAccessSize(unit_);
    reader.SetCacheMode(cacheMode_);
    std::vector<std::uint8_t> block(kBlock + 1);
    std::string text;
    // The position has 64 bits, since a 32-bit one would wrap to 0 after 0xFFFFFFFF and never pass
    // the end. Bytes at the end that do not fill a unit are left out.
    for (std::uint64_t at = start; at + unit - 1 <= end;) {
        const auto blockStart = static_cast<std::uint32_t>(at);
        // The units still to come, at most one block of them: 0 to 0x1FFF in unit 2 is 4096 units,
        // read in two blocks of 2048.
        const auto units = static_cast<std::uint32_t>(std::min<std::uint64_t>((std::uint64_t{end} - at + 1) / unit, kBlock / unit));
        const bool whole = reader.Read(blockStart, units * unit, block.data()) == 1;
        for (std::uint32_t u = 0; u < units; ++u, at += unit) {
            const auto address = static_cast<std::uint32_t>(at);
            if (!text.empty()) text += '\n';
            text += addressText(address) + ":";
            char bytes[4] = {};
            bool read = whole;
            if (whole) {
                std::copy_n(block.data() + u * unit, unit, reinterpret_cast<std::uint8_t*>(bytes));
            } else {
                // When the block cannot be read, its units are read one by one, so a bad address
                // loses only its own value. Its line then ends at the colon.
                read = access_.ReadBytes(address, unit_, bytes) == 1;
            }
            if (!read) continue;
            if (characters) {
                text += " " + access_.FormatCell(bytes, unit_, code());
            } else {
                text += " " + CMemAccess::FormatValue(unitValue(reinterpret_cast<const std::uint8_t*>(bytes)), unit_, radix());
            }
        }
        if (units == 0) break;
    }
    return text;
}

bool MemoryViewModel::DropRange(std::uint32_t start, std::uint32_t end, std::uint32_t destination) {
    // The copy itself is done by DebugMove, handed in as a callback. When nothing was moved, the
    // selection and the lines stay as they are.
    const auto moved = moveDroppedRange(errors_, unit_, kErrMemoryLengthDiffers, start, end, destination,
                                        [this](std::uint32_t low, std::uint32_t high, std::uint32_t to) {
                                            return DebugMove(low, high, to);
                                        });
    if (!moved) return false;
    setSelection(moved->first, moved->last);
    Read();
    return true;
}

bool MemoryViewModel::DropText(std::uint32_t destination, std::string_view bytes) {
    const auto written = writeDroppedBytes(errors_, access_, destination, unit_, code(), bytes);
    if (!written) return false;
    // The selection goes to the bytes just written, and the lines are read again so that they show
    // them.
    setSelection(written->first, written->last);
    Read();
    return true;
}

}  // namespace qel::host
