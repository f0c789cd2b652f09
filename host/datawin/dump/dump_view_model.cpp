/*
 * Holds the state of a memory dump and turns addresses into lines, columns and text. Each change
 * of the top address, the area or the unit size goes through window_, which supplies the bytes
 * that the text methods format; access_ reads and writes single units and dropped data. Layout,
 * scroll limits and selection depend on one another, so a new unit length or radix must pass
 * through applyLayout before widths are used. Mouse positions are converted by unitOffset and
 * unitAddress, and the selection is kept as an anchor and an end that may lie before it.
 */
#include "host/datawin/dump/dump_view_model.h"

#include "host/datawin/memaccess/shift_jis.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace qel::host {

namespace {

// One instance shared by all models in the process, so an address chosen in one dump is known to
// the next. It is created on first use.
ChosenAddress& dumpChosenAddress() {
    static ChosenAddress chosen;
    return chosen;
}

// Signed and 64 bits wide, so callers can subtract line numbers and compare results below zero.
std::int64_t lineOf(std::uint32_t address) { return address / kDumpBytesPerLine; }

}  // namespace

DumpViewModel::DumpViewModel(const CoreFunctions& core, DialogErrors errors, bool kanjiHighFirst)
    : core_(core), errors_(std::move(errors)), access_(core, kanjiHighFirst), window_(core),
      kanjiHighFirst_(kanjiHighFirst) {
    // Read before applyLayout; the digits of the address and the first area end come from the
    // target and not from saved settings.
    const TargetFacts facts = readTargetFacts(core_);
    addressDigits_ = facts.addressDigits;
    areaEnd_ = facts.initialAreaEnd;
    applyLayout();
}

// Must run after each change of the length or radix command. It also keeps the window's access
// size equal to the unit size, which DebugMove relies on to choose its function.
void DumpViewModel::applyLayout() {
    layout_ = dumpLayout(lengthCommand_, radixCommand_);
    window_.SetAccessSize(layout_.unitSize);
}

// Returns the first and last byte of the selection, both included. The anchor is the first byte of
// its unit and the end is the last byte of its own, so a backward selection needs both corrected.
// With two-byte units, an anchor of 0x108 and an end of 0x103 give 0x102 to 0x109.
std::pair<std::uint32_t, std::uint32_t> DumpViewModel::orderedSelection() const {
    if (selectionEnd_ >= selectionStart_) return {selectionStart_, selectionEnd_};
    const auto unit = static_cast<std::uint32_t>(layout_.unitSize);
    return {selectionEnd_ - unit + 1, selectionStart_ + unit - 1};
}

bool DumpViewModel::selected(std::uint32_t address) const {
    const auto [start, end] = orderedSelection();
    return address >= start && address <= end;
}

int DumpViewModel::Get_DispDxData_Code() const {
    // Anything but SJIS and JIS counts as ASCII.
    return codeCommand_ == dump_command::kSjis ? kCharShiftJis : codeCommand_ == dump_command::kJis ? kCharJis : kCharAscii;
}

int DumpViewModel::IsJapanese() const { return japaneseSystem(core_); }

bool DumpViewModel::bigEndianTarget() const { return qel::host::bigEndianTarget(core_); }

// ---- settings ----------------------------------------------------------

void DumpViewModel::LoadView(std::string_view text) {
    if (text.empty()) return;
    // Set before parsing, so text that cannot be parsed still counts as loaded settings in Open,
    // while the members keep their values.
    settingsLoaded_ = true;
    loaded_ = parseDumpView(text);
    if (!loaded_) return;
    top_ = loaded_->top;
    areaStart_ = loaded_->areaStart;
    areaEnd_ = loaded_->areaEnd;
    horizontal_ = loaded_->horizontal;
    lengthCommand_ = loaded_->lengthCommand;
    radixCommand_ = loaded_->radixCommand;
    codeCommand_ = loaded_->codeCommand;
    // The loaded length and radix take effect only through the layout.
    applyLayout();
}

std::string DumpViewModel::SaveView() const {
    return formatDumpView({top_, areaStart_, areaEnd_, horizontal_, lengthCommand_, radixCommand_, codeCommand_});
}

// ---- opening -----------------------------------------------------------

void DumpViewModel::ForgetChosenAddress() { dumpChosenAddress() = {}; }

bool DumpViewModel::Open(bool ctrlDown, const AskAddress& ask) {
    // openViewPlace works on a copy, so a cancelled or failed opening leaves the model's own place
    // as it was.
    ViewPlace place{top_, areaStart_, areaEnd_, lengthCommand_};
    if (!openViewPlace(core_, errors_, {0xFu, kErrDumpOutOfArea}, dumpChosenAddress(), ctrlDown, settingsLoaded_, place, ask))
        return false;
    top_ = place.top;
    areaStart_ = place.areaStart;
    areaEnd_ = place.areaEnd;
    lengthCommand_ = place.lengthCommand;
    // The opening may have changed the length command.
    applyLayout();
    return true;
}

// ---- geometry and scrolling --------------------------------------------

void DumpViewModel::fitTopToArea() {
    // Without a whole line the arithmetic is the one of a single line.
    const std::int64_t lines = std::max(visibleLines_, 1);
    // Enough lines follow the top, so it can stay.
    if (lineOf(areaEnd_) >= lineOf(top_) + lines) return;
    // Otherwise the last page is shown. With an area of 0 to 0x1FF, ten lines and a top of 0x1A0,
    // the top becomes 0x1F0 - 0x90 = 0x160, and the view ends with the area's last line. An area
    // too short for that starts at its beginning.
    if (lineOf(areaEnd_) > lineOf(areaStart_) + lines)
        top_ = static_cast<std::uint32_t>(static_cast<std::int64_t>(areaEnd_ & ~0xFu) - (lines - 1) * kDumpBytesPerLine);
    else
        top_ = areaStart_;
}

int DumpViewModel::Resize(int clientLines, int columns, bool atStartUp) {
    visibleLines_ = linesBelowTitle(clientLines);
    // Raised first, because fitTopToArea only pulls the top back from the end of the area.
    if (top_ < areaStart_) top_ = areaStart_;
    fitTopToArea();
    // When reading is not allowed the read is skipped and the geometry is still brought up to
    // date. A failed read returns before the column values change.
    if (mayRead_() && !window_.SetWindow(top_, static_cast<std::uint32_t>(visibleLines_) * kDumpBytesPerLine)) {
        errors_.current();
        return 0;
    }
    // A view made wider at the right end moves left by the columns gained, so no empty space
    // opens. With a line of 80, a position of 20 and a growth from 60 to 70 columns, the position
    // becomes 10.
    if (!atStartUp && columns > columns_ && horizontal_ + columns > layout_.lineWidth)
        horizontal_ = std::max(0, horizontal_ - (columns - columns_));
    columns_ = std::max(columns, 0);
    horizontalMaximum_ = std::max(0, layout_.lineWidth - columns_);
    // Needed last, since the limit has just been computed from the new width.
    horizontal_ = std::clamp(horizontal_, 0, horizontalMaximum_);
    return 1;
}

DumpViewModel::Bar DumpViewModel::verticalBar() const {
    const std::int64_t lines = visibleLines_;
    // An area that fits the view gives an empty bar, which callers read as nothing to scroll.
    if (lineOf(areaEnd_) - lineOf(areaStart_) < lines) return {};
    const std::int64_t lastTop = static_cast<std::int64_t>(areaEnd_ & ~0xFu) - (lines - 1) * kDumpBytesPerLine;
    std::int64_t range = lastTop / kDumpBytesPerLine - lineOf(areaStart_);
    std::int64_t position = lineOf(top_) - lineOf(areaStart_);
    // Large areas are scaled down to keep the range within 32768. A range of 100000 lines gives a
    // scale of 4 and a range of 25000; the position is divided by the same scale.
    if (range > 32768) {
        const std::int64_t scale = range / 32768 + 1;
        range /= scale;
        position /= scale;
    }
    return {static_cast<int>(range), static_cast<int>(std::clamp<std::int64_t>(position, 0, range))};
}

DumpViewModel::Outcome DumpViewModel::ScrollVertical(Scroll how, int thumb) {
    const std::int64_t lines = visibleLines_;
    const std::int64_t current = lineOf(top_);
    const std::int64_t first = lineOf(areaStart_);
    // The highest top line that still fills the view, which is below first when the area is
    // shorter than the view.
    const std::int64_t last = lineOf(areaEnd_) + 1 - lines;
    std::int64_t line = current;
    if (!mayRead_()) return Outcome::Unchanged;
    switch (how) {
        case Scroll::LineUp: line -= 1; break;
        case Scroll::LineDown: line += 1; break;
        case Scroll::PageUp: line -= lines; break;
        case Scroll::PageDown: line += lines; break;
        case Scroll::Top: line = 0; break;
        case Scroll::Bottom: line = last; break;
        case Scroll::Thumb: {
            // Back through the scale the bar was set with; an empty bar has
            // no thumb to move.
            const Bar bar = verticalBar();
            if (bar.range <= 0) return Outcome::Unchanged;
            const std::int64_t span = last - first;
            line = first + (static_cast<std::int64_t>(std::clamp(thumb, 0, bar.range)) * span + bar.range / 2) / bar.range;
            break;
        }
    }
    line = std::max(line, first);
    if (line > last) {
        // Here the area is shorter than the view, and stopping at last would put the top before
        // the area.
        if (lineOf(areaEnd_) - first < lines) return Outcome::Unchanged;
        line = last;
    }
    if (line == current) return Outcome::Unchanged;
    const std::uint32_t before = top_;
    // Set before the move and put back if it fails, so top_ keeps matching the bytes held by the
    // window.
    top_ = static_cast<std::uint32_t>(line * kDumpBytesPerLine);
    if (!window_.Move(top_, 0)) {
        top_ = before;
        errors_.current();
        return Outcome::Failed;
    }
    return Outcome::Changed;
}

int DumpViewModel::ScrollHorizontal(Scroll how, int thumb) {
    int position = horizontal_;
    switch (how) {
        case Scroll::LineUp: position -= 1; break;
        case Scroll::LineDown: position += 1; break;
        case Scroll::PageUp: position -= columns_; break;
        case Scroll::PageDown: position += columns_; break;
        case Scroll::Top: position = 0; break;
        case Scroll::Bottom: position = horizontalMaximum_; break;
        case Scroll::Thumb: position = thumb; break;
    }
    position = std::clamp(position, 0, horizontalMaximum_);
    // The signed change after clamping, so 0 at either limit tells the caller that nothing moved.
    const int change = position - horizontal_;
    horizontal_ = position;
    return change;
}

// ---- commands ----------------------------------------------------------

int DumpViewModel::ChangeViewAddress(std::uint32_t address) {
    // Keeps the exact address, while the view itself starts at the line containing it.
    highlighted_ = address;
    const std::uint32_t line = address & ~0xFu;
    if (line < areaStart_ || line > areaEnd_) {
        if (core_.ERR_SetErrID) core_.ERR_SetErrID(kErrDumpOutOfArea);
        return 0;
    }
    const std::uint32_t before = top_;
    top_ = line;
    // An address near the end of the area does not become the top line; the view stops at the last
    // full page and shows it farther down.
    fitTopToArea();
    // Failure restores the top and returns 0 without calling errors_.current(); that is left to
    // the caller.
    if (!window_.Move(top_, 1)) {
        top_ = before;
        return 0;
    }
    return 1;
}

int DumpViewModel::SetScrollArea(std::uint32_t start, std::uint32_t end, int clientLines) {
    // The area is widened to whole lines: 0x123 to 0x145 becomes 0x120 to 0x14F, which is three
    // lines.
    const std::uint32_t newStart = start & ~0xFu;
    const std::uint32_t newEnd = (end & ~0xFu) + 0xF;
    const std::int64_t lines = linesBelowTitle(clientLines);
    const std::int64_t areaLines = lineOf(newEnd) - lineOf(newStart) + 1;
    // Uses the old area end, so it must be computed before areaEnd_ is replaced below.
    const std::int64_t lastShown = std::min<std::int64_t>(static_cast<std::int64_t>(top_) + lines * kDumpBytesPerLine - 1, areaEnd_);
    // The top is kept only if what is shown now lies inside the new area and the area is longer
    // than the view.
    if (areaLines <= lines || top_ < newStart || lastShown > newEnd) top_ = newStart;
    areaStart_ = newStart;
    areaEnd_ = newEnd;
    visibleLines_ = static_cast<int>(lines);
    // Limits the read to the area when it has fewer lines than the view.
    const std::int64_t read = std::min(lines, areaLines);
    if (!window_.SetWindow(top_, static_cast<std::uint32_t>(read * kDumpBytesPerLine))) {
        errors_.current();
        return 0;
    }
    return 1;
}

std::string DumpViewModel::unitName(int width) const { return qel::host::unitName(core_, width); }

bool DumpViewModel::SetDataLength(std::uint32_t command) {
    if (command == lengthCommand_ || (command != dump_command::kByte && command != dump_command::kWord &&
                                      command != dump_command::kLword))
        return false;
    // An empty name means the target has no such unit, and the command is refused before anything
    // changes.
    if (unitName(unitOf(command)).empty()) return false;
    lengthCommand_ = command;
    horizontal_ = 0;
    applyLayout();
    // Cleared before the refill, so the bytes are not served from what was cached under the old
    // length.
    if (core_.IN1_Clear_Mem_Cache) core_.IN1_Clear_Mem_Cache();
    // A failed refill is passed on but does not undo the change; the new layout is already in
    // force.
    if (!window_.Refill()) errors_.current();
    const auto unit = static_cast<std::uint32_t>(layout_.unitSize);
    // Widens the selection to whole units; the mask works because unit sizes are powers of two.
    // Going to four bytes, 0x103 to 0x106 becomes 0x100 to 0x107.
    selectionStart_ &= ~(unit - 1);
    selectionEnd_ = (selectionEnd_ & ~(unit - 1)) + unit - 1;
    horizontalMaximum_ = std::max(0, layout_.lineWidth - columns_);
    return true;
}

bool DumpViewModel::SetRadix(std::uint32_t command) {
    if (command == radixCommand_ || (command != dump_command::kDec && command != dump_command::kHex)) return false;
    radixCommand_ = command;
    horizontal_ = 0;
    // The radix changes only how units are written and how wide they are, so no memory is read
    // again.
    applyLayout();
    horizontalMaximum_ = std::max(0, layout_.lineWidth - columns_);
    return true;
}

bool DumpViewModel::SetCode(std::uint32_t command) {
    // ASCII is accepted on any system, the other codes only on a Japanese one.
    if (command != dump_command::kAscii && !IsJapanese()) return false;
    if (command == codeCommand_) return false;
    codeCommand_ = command;
    return true;
}

bool DumpViewModel::CycleLength() {
    constexpr std::int32_t kBusBits = 298;
    switch (lengthCommand_) {
        case dump_command::kByte: return SetDataLength(dump_command::kWord);
        case dump_command::kWord:
            // The four-byte step is taken only when the core reports more than 15 here; a missing
            // function counts as no, and the cycle returns to bytes.
            return SetDataLength(core_.IN1_Get_mcu_info && core_.IN1_Get_mcu_info(kBusBits) > 15 ? dump_command::kLword
                                                                                                 : dump_command::kByte);
        default: return SetDataLength(dump_command::kByte);
    }
}

bool DumpViewModel::ToggleRadix() {
    return SetRadix(radixCommand_ == dump_command::kHex ? dump_command::kDec : dump_command::kHex);
}

int DumpViewModel::Refill() {
    // Not being allowed to read is no failure: the old bytes stay and the result is 1.
    if (!mayRead_() || window_.Refill()) return 1;
    errors_.current();
    return 0;
}

int DumpViewModel::Refresh() {
    // Without this the refill could be answered from cached bytes.
    if (core_.IN1_Clear_Mem_Cache) core_.IN1_Clear_Mem_Cache();
    return Refill();
}

void DumpViewModel::ToggleCache() {
    window_.SetCacheMode(window_.GetCacheMode() == 1 ? 0 : 1);
    // Values read for Set and for drags come the same way as the lines.
    access_.SetCache(window_.GetCacheMode());
}

int DumpViewModel::DebugMove(std::uint32_t start, std::uint32_t end, std::uint32_t destination) const {
    // One-byte access uses IN1_Move, wider units IN1_Move2. If the chosen function is missing, the
    // result is 0 as for a failed move.
    auto move = window_.GetAccessSize() == 1 ? core_.IN1_Move : core_.IN1_Move2;
    return move && move(start, end, destination) ? 1 : 0;
}

DumpViewModel::Reaction DumpViewModel::OnUpdate(long hint) {
    switch (hint) {
        case 1002: case 1003: case 1004: case 1005: case 1006: case 1009: case 1010: case 1021: case 1309:
            // A failed refill has already been passed on, so no repaint is asked for.
            return Refill() ? Reaction::Repaint : Reaction::None;
        case 1200: return Reaction::Font;
        // Repaints from the bytes already held, without reading.
        case 1311: return Reaction::Repaint;
        default: return Reaction::None;
    }
}

// ---- texts -------------------------------------------------------------

std::string DumpViewModel::addressText(std::uint32_t address) const { return formatAddress(addressDigits_, address); }

std::uint32_t DumpViewModel::unitValue(std::uint32_t address) const {
    std::uint32_t value = 0;
    const bool big = bigEndianTarget();
    for (int i = 0; i < layout_.unitSize; ++i) {
        const std::uint32_t byte = byteAt(address + static_cast<std::uint32_t>(i));
        // The bytes 12 34 give 0x1234 on a big-endian target and 0x3412 on a little-endian one.
        value = big ? value << 8 | byte : value | byte << (8 * i);
    }
    return value;
}

std::string DumpViewModel::unitField(std::uint32_t address) const {
    char text[24];
    const std::uint32_t value = unitValue(address);
    // A blank on each side makes the field digits + 2 wide; unitOffset divides by that same width,
    // so the two must change together.
    if (radixCommand_ == dump_command::kDec)
        std::snprintf(text, sizeof text, " %0*u ", layout_.digits, value);
    else
        std::snprintf(text, sizeof text, " %0*X ", layout_.digits, value);
    return text;
}

std::string DumpViewModel::lineFields(std::uint32_t lineAddress) const {
    std::string fields;
    for (int offset = 0; offset < kDumpBytesPerLine; offset += layout_.unitSize)
        fields += unitField(lineAddress + static_cast<std::uint32_t>(offset));
    return fields;
}

std::string DumpViewModel::lineText(std::uint32_t lineAddress) const {
    std::string text;
    const int code = Get_DispDxData_Code();
    for (int i = 0; i < kDumpBytesPerLine; ++i) {
        const std::uint8_t first = byteAt(lineAddress + static_cast<std::uint32_t>(i));
        if (code != kCharAscii) {
            // For the last byte of a line this is the first byte of the next one. A pair across
            // the boundary is therefore shown whole, and the line text is one character longer.
            const std::uint8_t second = byteAt(lineAddress + static_cast<std::uint32_t>(i) + 1);
            std::optional<std::uint16_t> pair = static_cast<std::uint16_t>(
                kanjiHighFirst_ ? first << 8 | second : second << 8 | first);
            // The result may be empty, in which case the first byte is shown on its own.
            if (code == kCharJis) pair = jisToShiftJis(*pair);
            if (pair && isShiftJisPair(*pair)) {
                text += static_cast<char>(*pair >> 8);
                text += static_cast<char>(*pair & 0xFF);
                // The second byte has been used and must not be shown again.
                ++i;
                continue;
            }
        }
        text += first >= 0x20 && first <= 0x7E ? static_cast<char>(first) : '.';
    }
    return text;
}

std::string DumpViewModel::codeTitle() const {
    switch (codeCommand_) {
        case dump_command::kAscii: return "ASCII";
        case dump_command::kSjis: return "SJIS";
        case dump_command::kJis: return "JIS";
        default: return {};
    }
}

// ---- selection ---------------------------------------------------------

int DumpViewModel::unitOffset(int column) const {
    // With two digits and one-byte units a field is four columns wide, so nine columns past the
    // address column is offset 2 in an unscrolled view. Columns right of the last unit give
    // kDumpBytesPerLine or more; callers must test or clamp that.
    return ((column + horizontal_ - kDumpAddressChars) / (layout_.digits + 2)) * layout_.unitSize;
}

std::uint32_t DumpViewModel::unitAddress(int row, int offset) const {
    // Row 1 is the first data line, because the title takes row 0.
    return top_ + static_cast<std::uint32_t>(kDumpBytesPerLine * (row - 1) + offset);
}

void DumpViewModel::BeginSelection(std::uint32_t unitAddress) {
    selectionStart_ = unitAddress;
    // The end is the last byte of the unit, not its first; the other selection methods count on
    // this.
    selectionEnd_ = unitAddress + static_cast<std::uint32_t>(layout_.unitSize) - 1;
}

bool DumpViewModel::ExtendSelection(Place place, int row, int column) {
    const auto unit = static_cast<std::uint32_t>(layout_.unitSize);
    std::uint32_t end = selectionEnd_;
    switch (place) {
        case Place::Above: end = top_ + unit - 1; break;
        // Here row is a number of lines and not a position: a top of 0x100 and 10 lines give the
        // end 0x19F.
        case Place::Below: end = top_ + static_cast<std::uint32_t>(row * kDumpBytesPerLine) - 1; break;
        case Place::Inside: {
            // Pointing left of the units or past the last one selects the nearest unit of the
            // line.
            const int offset = std::clamp(unitOffset(column), 0, kDumpBytesPerLine - layout_.unitSize);
            end = unitAddress(row, offset) + unit - 1;
            break;
        }
    }
    if (end == selectionEnd_) return false;
    selectionEnd_ = end;
    return true;
}

void DumpViewModel::EndSelection() {
    auto [start, end] = orderedSelection();
    // A selection wholly outside the area becomes the single address 0.
    if (end < areaStart_ || start > areaEnd_) {
        start = 0;
        end = 0;
    } else {
        // Clipped at both ends: 0xF0 to 0x10F in an area from 0x100 becomes 0x100 to 0x10F. The
        // ordered pair is stored back, so a backward drag ends up as a forward selection.
        start = std::max(start, areaStart_);
        end = std::min(end, areaEnd_);
    }
    selectionStart_ = start;
    selectionEnd_ = end;
}

void DumpViewModel::SelectUnitEndingAt(std::uint32_t end) {
    selectionEnd_ = end;
    selectionStart_ = end - static_cast<std::uint32_t>(layout_.unitSize) + 1;
}

void DumpViewModel::CollapseSelection() {
    // Leaves the end alone, so only its own unit stays selected.
    selectionStart_ = selectionEnd_ - static_cast<std::uint32_t>(layout_.unitSize) + 1;
}

// ---- drag and drop -----------------------------------------------------

bool DumpViewModel::readUnit(std::uint32_t address, std::uint32_t& value) const {
    return access_.ReadValue(address, layout_.unitSize, &value) == 1;
}

std::string DumpViewModel::DragText() const {
    const auto [start, end] = orderedSelection();
    const auto unit = static_cast<std::uint32_t>(layout_.unitSize);
    const int radix = Get_DispDxData_Radix();
    const bool big = bigEndianTarget();
    // Blocks of whole lines, one read each; a block whose read fails is read
    // unit by unit.
    constexpr std::uint64_t kBlock = 256 * kDumpBytesPerLine;
    std::vector<std::uint8_t> bytes(kBlock + 4);
    std::string text;
    // The counters are 64 bits wide; with an end of 0xFFFFFFFF a 32-bit one would wrap and the
    // loop would not end.
    for (std::uint64_t blockStart = start; blockStart <= end; blockStart += kBlock) {
        const std::uint64_t blockLast = std::min<std::uint64_t>(blockStart + kBlock - 1, end);
        // Rounded up to whole units: five bytes in two-byte units make (4 + 2) / 2 = 3.
        const auto blockUnits = static_cast<std::uint32_t>((blockLast - blockStart + unit) / unit);
        const bool whole = window_.Read(static_cast<std::uint32_t>(blockStart), blockUnits * unit, bytes.data()) == 1;
        // Lines are counted from the start of the selection and not aligned, so one from 0x104 has
        // lines at 0x104 and 0x114.
        for (std::uint64_t line = blockStart; line <= blockLast; line += kDumpBytesPerLine) {
            const auto lineStart = static_cast<std::uint32_t>(line);
            const std::uint64_t lineLast = std::min<std::uint64_t>(line + kDumpBytesPerLine - 1, blockLast);
            const auto units = static_cast<std::uint32_t>((lineLast - line + unit) / unit);
            const std::uint8_t* lineBytes = bytes.data() + (line - blockStart);
            if (!text.empty()) text += '\n';
            text += addressText(lineStart) + ": ";
            bool first = true;
            for (std::uint32_t u = 0; u < units; ++u) {
                std::uint32_t value = 0;
                if (whole) {
                    for (std::uint32_t i = 0; i < unit; ++i) {
                        const std::uint32_t byte = lineBytes[u * unit + i];
                        value = big ? value << 8 | byte : value | byte << (8 * i);
                    }
                } else if (!readUnit(lineStart + u * unit, value)) {
                    // A unit that cannot be read is left out of the text, and the rest of the line
                    // goes on.
                    continue;
                }
                // The flag and not the unit number decides, because the first units of a line may
                // have been left out.
                if (!first) text += ' ';
                first = false;
                text += CMemAccess::FormatValue(value, layout_.unitSize, radix);
            }
        }
    }
    return text;
}

bool DumpViewModel::DropRange(std::uint32_t start, std::uint32_t end, std::uint32_t destination) {
    const auto moved = moveDroppedRange(errors_, layout_.unitSize, kErrDumpLengthDiffers, start, end, destination,
                                        [this](std::uint32_t low, std::uint32_t high, std::uint32_t to) {
                                            return DebugMove(low, high, to);
                                        });
    if (!moved) return false;
    setSelection(moved->first, moved->last);
    // The result is not used: the memory has been moved, so the drop counts as done even if the
    // refill fails.
    Refill();
    return true;
}

bool DumpViewModel::DropText(std::uint32_t destination, std::string_view bytes) {
    const auto written = writeDroppedBytes(errors_, access_, destination, layout_.unitSize, Get_DispDxData_Code(), bytes);
    if (!written) return false;
    // The selection goes to the place just written, as after a moved range.
    setSelection(written->first, written->last);
    Refill();
    return true;
}

}  // namespace qel::host

namespace qel::host {

bool DumpViewModel::EvaluateDroppedAddress(const std::string& text, std::uint32_t& address) const {
    // The address arrives through the reference; DropTarget uses it only when the result is true.
    return evaluateDroppedAddress(core_, explicitEval_, text, address);
}

}  // namespace qel::host
