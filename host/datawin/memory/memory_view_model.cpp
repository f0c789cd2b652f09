/*
 * Holds the state of one memory view: scroll area, top address, unit, display, selection, followed
 * register and the bytes last read. Commands change this state and most then call Read, which
 * trims the top to the area and fills data_. applyUnit must follow each change of lengthCommand_,
 * as it resizes the buffer and drops the held bytes. Reads may be put off by mayRead_, so a
 * changed top does not mean fresh bytes; heldTop_ and heldUnit_ record what data_ was read for.
 * Address sums are mostly done in 64 bits, because an area may end at 0xFFFFFFFF.
 */
#include "host/datawin/memory/memory_view_model.h"
#include "host/frame/app/mcu_queries.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace qel::host {

namespace mem_cmd = memory_command;

namespace {


// One choice for all memory views of the run: Open hands it to openViewPlace, which both reads and
// updates it.
ChosenAddress& memoryChosenAddress() {
    static ChosenAddress chosen;
    return chosen;
}

using i64 = std::int64_t;

}  // namespace

MemoryViewModel::MemoryViewModel(const CoreFunctions& core, DialogErrors errors, bool kanjiHighFirst)
    : core_(core), errors_(std::move(errors)), access_(core, kanjiHighFirst), reader_(core),
      kanjiHighFirst_(kanjiHighFirst) {
    const TargetFacts facts = readTargetFacts(core_);
    addressDigits_ = facts.addressDigits;
    highest_ = facts.highestAddress;
    areaEnd_ = facts.initialAreaEnd;
    // A missing count function or a negative count means no pointer registers, and the row checks
    // elsewhere then refuse every row.
    registerRows_ = core_.IN1_Get_regtbl_num ? std::max(core_.IN1_Get_regtbl_num(), 0) : 0;
    registerValues_.assign(static_cast<std::size_t>(registerRows_), 0);
    applyUnit();
}

void MemoryViewModel::applyUnit() {
    unit_ = unitOf(lengthCommand_);
    // Double-byte characters need a 2-byte unit.
    if (unit_ != 2 && (displayCommand_ == mem_cmd::kSjis || displayCommand_ == mem_cmd::kJis)) displayCommand_ = mem_cmd::kHex;
    reader_.SetAccessSize(unit_);
    // One spare byte beyond the window. With bytesHeld_ at 0, linesShown gives 0 until the next
    // successful Read.
    data_.assign(static_cast<std::size_t>(visible_ * unit_ + 1), 0);
    bytesHeld_ = 0;
}

int MemoryViewModel::linesShown() const {
    return std::min(static_cast<int>(bytesHeld_ / static_cast<std::uint32_t>(unit_)), visible_);
}

std::pair<std::uint32_t, std::uint32_t> MemoryViewModel::orderedSelection() const {
    // In a forward selection the start is the first byte of its unit and the end the last byte of
    // its unit.
    if (selectionStart_ < selectionEnd_) return {selectionStart_, selectionEnd_};
    const auto unit = static_cast<std::uint32_t>(unit_);
    // Dragged backwards, both ends are moved to the outer edges of their units. With unit 4, start
    // 0x108 and end 0x103 give 0x100 to 0x10B.
    return {selectionEnd_ - unit + 1, selectionStart_ + unit - 1};
}

bool MemoryViewModel::selected(std::uint32_t address) const {
    const auto [start, end] = orderedSelection();
    return address >= start && address <= end;
}

void MemoryViewModel::setFollow(bool following, int row) {
    // A row outside the table switches following off; followRow_ then keeps its former value.
    following_ = following && row >= 0 && row < registerRows_;
    if (following_) followRow_ = row;
}

std::string MemoryViewModel::registerName(int row) const {
    const char* name = core_.IN1_Get_regtbl_name && row >= 0 && row < registerRows_ ? core_.IN1_Get_regtbl_name(row) : nullptr;
    return name ? name : "";
}

std::string MemoryViewModel::registerMenuText(int row) const {
    const char* text = core_.IN1_Get_regtbl_menu && row >= 0 && row < registerRows_ ? core_.IN1_Get_regtbl_menu(row) : nullptr;
    return text ? text : "";
}

// Relies on the character displays being numbered from kAscii up, above the number displays.
int MemoryViewModel::dialogType() const { return displayCommand_ >= mem_cmd::kAscii ? 2 : 1; }
int MemoryViewModel::radix() const {
    return displayCommand_ == mem_cmd::kDec ? 10 : displayCommand_ == mem_cmd::kBin ? 2 : 16;
}
int MemoryViewModel::code() const {
    return displayCommand_ == mem_cmd::kSjis ? kCharShiftJis : displayCommand_ == mem_cmd::kJis ? kCharJis : kCharAscii;
}
int MemoryViewModel::IsJapanese() const { return japaneseSystem(core_); }

bool MemoryViewModel::bigEndianTarget() const { return qel::host::bigEndianTarget(core_); }

// ---- settings ----------------------------------------------------------

void MemoryViewModel::LoadView(std::string_view text, int screenWidth) {
    if (text.empty()) return;
    // Set before parsing, so text that cannot be parsed still makes Open use the present state
    // instead of asking for an address.
    settingsLoaded_ = true;
    const auto loaded = parseMemoryView(text, screenWidth);
    if (!loaded) return;
    top_ = loaded->top;
    areaStart_ = loaded->areaStart;
    areaEnd_ = loaded->areaEnd;
    lengthCommand_ = loaded->lengthCommand;
    displayCommand_ = loaded->displayCommand;
    borderX_ = loaded->borderX;
    feedback_ = loaded->feedback;
    // Also turns a loaded SJIS or JIS display into hexadecimal when the loaded length is not 2
    // bytes.
    applyUnit();
}

MemoryViewSettings MemoryViewModel::viewSettings() const {
    return {top_, areaStart_, areaEnd_, lengthCommand_, displayCommand_, borderX_, feedback_};
}

// ---- opening -----------------------------------------------------------

void MemoryViewModel::ForgetChosenAddress() { memoryChosenAddress() = {}; }

bool MemoryViewModel::Open(bool ctrlDown, const AskAddress& ask) {
    // openViewPlace works on a copy, so a cancelled dialog leaves the place unchanged. The align
    // mask of 0 keeps the chosen address to the byte.
    ViewPlace place{top_, areaStart_, areaEnd_, lengthCommand_};
    if (!openViewPlace(core_, errors_, {0, kErrMemoryOutOfArea}, memoryChosenAddress(), ctrlDown, settingsLoaded_, place, ask))
        return false;
    top_ = place.top;
    areaStart_ = place.areaStart;
    areaEnd_ = place.areaEnd;
    lengthCommand_ = place.lengthCommand;
    applyUnit();
    return true;
}

// ---- reading, size and scrolling ---------------------------------------

std::uint32_t MemoryViewModel::firstUnitPosition() const {
    // The lowest address that keeps the units cut as they are at top_: with area start 0x100, top
    // 0x107 and unit 4 it is 0x103. Needs top_ at or above areaStart_.
    return areaStart_ + (top_ - areaStart_) % static_cast<std::uint32_t>(unit_);
}

int MemoryViewModel::Read() {
    const auto unit = static_cast<std::uint32_t>(unit_);
    if (top_ < areaStart_) top_ = areaStart_;
    // When the whole area fits in the window, nothing may stay hidden above it, so the view goes
    // back to the first unit.
    if (areaSize() / unit <= static_cast<std::uint64_t>(visible_)) {
        top_ = firstUnitPosition();
        // No whole unit is left from that position, so the cut of the units is given up for the
        // area's start.
        if (areaEnd_ - top_ < unit - 1) top_ = areaStart_;
    }
    // Only whole units are counted; a remainder at the area's end is not shown.
    std::uint64_t units = top_ <= areaEnd_ ? (std::uint64_t{areaEnd_} - top_ + 1) / unit : 0;
    units = std::min<std::uint64_t>(units, static_cast<std::uint64_t>(visible_));
    std::uint32_t count = static_cast<std::uint32_t>(units) * unit;
    if (count == 0) count = static_cast<std::uint32_t>(visible_) * unit;
    // One byte more than the lines: the odd-address read's spare.
    if (!mayRead_()) {
        // Bytes of other addresses would show wrong values.
        if (heldTop_ != top_ || heldUnit_ != unit_) bytesHeld_ = 0;
        // A read put off counts as done, so callers such as GoToAddress report no error.
        return 1;
    }
    // Reading into a separate buffer leaves data_ untouched when the read fails.
    std::vector<std::uint8_t> fresh(static_cast<std::size_t>(visible_) * unit + 1, 0);
    reader_.SetCacheMode(cacheMode_);
    if (!reader_.Read(top_, count, fresh.data())) {
        errors_.current();
        return 0;
    }
    data_ = std::move(fresh);
    bytesHeld_ = count;
    heldTop_ = top_;
    heldUnit_ = unit_;
    return 1;
}

void MemoryViewModel::ReadAgain() {
    // Put off, the whole of it is owed: no half with an error box.
    if (!mayRead_()) return;
    // Registers come first so that FollowRegister works with new values. A failure here shows
    // nothing yet; when a register is followed, FollowRegister tries once more and shows the
    // error.
    ReadRegisters();
    Read();
    if (following_) FollowRegister(followRow_);
}

int MemoryViewModel::ReadRegisters() {
    // Cleared first, so that each early return leaves the values marked as not usable, even if
    // some rows were already overwritten.
    registersRead_ = false;
    if (registerRows_ == 0) return 1;
    if (!mayRead_()) return 0;
    std::array<std::uint32_t, kCoreRegisterCount> values{};
    if (!core_.IN1_Get_all_reg || !core_.IN1_Get_regtbl_no || !core_.IN1_Get_all_reg(values.data())) return 0;
    for (int row = 0; row < registerRows_; ++row) {
        const std::int32_t number = core_.IN1_Get_regtbl_no(row);
        // The table's number is used as an index into values, so it must lie inside the array.
        if (number < 0 || static_cast<std::size_t>(number) >= kCoreRegisterCount) return 0;
        registerValues_[static_cast<std::size_t>(row)] = values[static_cast<std::size_t>(number)];
    }
    registersRead_ = true;
    return 1;
}

// Pulls top_ back when the window would run past the area. With area 0 to 0xFFFF, 16 lines and
// unit 1, a top of 0xFFFF becomes 0xFFF0.
void MemoryViewModel::lastPageAdjust() {
    const i64 window = static_cast<i64>(visible_) * unit_;
    if (static_cast<i64>(top_) + window - 1 <= static_cast<i64>(areaEnd_)) return;
    const i64 size = static_cast<i64>(areaSize());
    if (size > window) {
        top_ = static_cast<std::uint32_t>(static_cast<i64>(areaEnd_) - window - size % unit_ + 1);
    } else {
        top_ = firstUnitPosition();
    }
}

std::uint32_t MemoryViewModel::bottomTop() const {
    const i64 window = static_cast<i64>(visible_) * unit_;
    // The remainder keeps the units cut as at top_. With end 0xFFFF, top 1, unit 4 and 16 lines:
    // 65535 - 64 - 3 + 1 = 0xFFBD, and the last line ends at 0xFFFC.
    const i64 bottom = static_cast<i64>(areaEnd_) - window - (static_cast<i64>(areaEnd_) - top_ + 1) % unit_ + 1;
    // In an area smaller than the window the sum falls below the area, even below zero, and the
    // first unit is taken instead.
    return static_cast<std::uint32_t>(std::max<i64>(bottom, static_cast<i64>(firstUnitPosition())));
}

void MemoryViewModel::Resize(int clientLines) {
    const int lines = std::max(clientLines - 1, 1);
    // Must run before visible_ changes, as it needs the number of lines gained. Near the area's
    // end the top goes up by that number: from 16 to 20 lines with unit 2 it drops by 8 bytes, but
    // not below the first unit.
    if (lines > visible_) {
        const i64 window = static_cast<i64>(lines) * unit_;
        if (static_cast<i64>(areaSize()) < window) {
            top_ = firstUnitPosition();
        } else if (static_cast<i64>(top_) + window - 1 > static_cast<i64>(areaEnd_) && top_ != firstUnitPosition()) {
            const i64 raised = static_cast<i64>(top_) - static_cast<i64>(lines - visible_) * unit_;
            top_ = static_cast<std::uint32_t>(std::max<i64>(raised, firstUnitPosition()));
        }
    }
    if (lines != visible_) {
        visible_ = lines;
        data_.resize(static_cast<std::size_t>(visible_ * unit_ + 1), 0);
        // Keeps the bytes that still fit, so a window made smaller has lines to show even when the
        // Read below is put off.
        bytesHeld_ = std::min<std::uint32_t>(bytesHeld_, static_cast<std::uint32_t>(visible_ * unit_));
    }
    Read();
}

// A maximum of 0 means there is no bar. Large areas are squeezed into at most 32768 / unit steps
// less the visible lines, and scale is the number of units one step stands for.
MemoryViewModel::Bar MemoryViewModel::verticalBar() const {
    const i64 unit = unit_;
    const i64 visible = visible_;
    const i64 start = areaStart_;
    const i64 end = areaEnd_;
    const i64 top = top_;
    const i64 p = firstUnitPosition();
    i64 maximum = 0;
    i64 scale = 1;
    if (p == 0 && areaEnd_ == highest_) {
        const i64 highest = highest_;
        maximum = 32768 / unit - visible;
        // A window of more lines than the bar has steps has no bar.
        if (maximum <= 0) return {};
        // For highest 0xFFFFFF, unit 1 and 16 lines the maximum is 32752 and the scale 16777200 /
        // 32752 = 512, so a top of 0x10000 stands at position 128.
        scale = std::max<i64>(((highest % unit + 1) / unit + (highest - highest % unit) / unit - visible) / maximum, 1);
    } else {
        const i64 units = (end - p + 1) / unit;
        // Units that all fit still need the top at the first one before the bar goes.
        if (units <= visible && top <= p) return {};
        // An area spanning no more than 32768 bytes gets one step a unit.
        maximum = end - start <= 32768 ? units - visible : 32768 / unit - visible;
        if (maximum <= 0) return {};
        scale = std::max<i64>((((end - (top - start) % unit - start + 1) / unit) - visible) / maximum, 1);
    }
    // The division for scale rounds down, so the position could pass the maximum near the end
    // without the clamp.
    const i64 position = std::clamp<i64>(((top - start) / unit) / scale, 0, maximum);
    return {static_cast<int>(maximum), static_cast<int>(position)};
}

bool MemoryViewModel::ScrollVertical(Scroll how, int thumb) {
    const Bar bar = verticalBar();
    // Nothing moves while reading is not allowed, so top_ stays with the bytes on show.
    if (bar.maximum == 0 || !mayRead_()) return false;
    const i64 unit = unit_;
    const i64 window = static_cast<i64>(visible_) * unit;
    const i64 start = areaStart_;
    const i64 end = areaEnd_;
    i64 top = top_;
    switch (how) {
        case Scroll::LineUp:
            if (top >= start + unit) top -= unit;
            break;
        case Scroll::LineDown:
            // True when the window, moved down by one unit, still ends inside the area.
            if (top <= end - window - unit + 1) top += unit;
            break;
        case Scroll::PageUp: top = top - start >= window ? top - window : static_cast<i64>(firstUnitPosition()); break;
        case Scroll::Top: top = firstUnitPosition(); break;
        case Scroll::PageDown: {
            // With units above 1 byte the new window may overrun the area by less than a unit; the
            // clamp after the switch brings it back to bottomTop.
            const i64 limit = end + unit - 2 * window;
            top = limit > 0 && limit >= top ? top + window : static_cast<i64>(bottomTop());
            break;
        }
        case Scroll::Bottom: top = bottomTop(); break;
        case Scroll::Thumb: {
            // The scale is rounded down, so the last step is mapped to the bottom directly;
            // multiplying could stop short of it.
            if (thumb >= bar.maximum) {
                top = bottomTop();
                break;
            }
            // Counted in bytes a step, unlike the scale in verticalBar, which counts units. In the
            // example there, position 128 leads back to 128 * 512 = 0x10000.
            const i64 scale = std::max<i64>((end - start - window + 1) / bar.maximum, 1);
            top = std::max(thumb, 0) * scale + start + (top - start) % unit;
            break;
        }
    }
    top_ = static_cast<std::uint32_t>(std::clamp<i64>(top, start, std::max<i64>(bottomTop(), start)));
    Read();
    return true;
}

// ---- commands ----------------------------------------------------------

int MemoryViewModel::GoToAddress(std::uint32_t address) {
    if (address == top_) return 1;
    // The address needs a whole unit before the area's end. The last subtraction cannot wrap,
    // since the test before it rules out an address above areaEnd_.
    if (address < areaStart_ || address > areaEnd_ || areaEnd_ - address < static_cast<std::uint32_t>(unit_ - 1)) {
        // Only the number is set; showing it is left to the caller, as FollowRegister does.
        if (core_.ERR_SetErrID) core_.ERR_SetErrID(kErrMemoryOutOfArea);
        return 0;
    }
    top_ = address;
    // Near the area's end the address is shown further down the window, not in its first line.
    lastPageAdjust();
    return Read();
}

int MemoryViewModel::FollowRegister(int row) {
    if (row < 0 || row >= registerRows_) return 0;
    if (!registersRead_ && !ReadRegisters()) {
        errors_.current();
        return 0;
    }
    const std::uint32_t value = registerValues_[static_cast<std::size_t>(row)];
    if (value == top_) return 1;
    // Checked here to show the message at once; GoToAddress can still refuse a value that has less
    // than a unit after it.
    if (value < areaStart_ || value > areaEnd_) {
        errors_.number(static_cast<int>(kErrMemoryOutOfArea));
        return 0;
    }
    if (!GoToAddress(value)) {
        errors_.current();
        return 0;
    }
    return 1;
}

int MemoryViewModel::SetScrollArea(std::uint32_t start, std::uint32_t end) {
    const auto unit = static_cast<std::uint32_t>(unit_);
    // The last address where a whole unit fits: 0xFFFFFC for highest 0xFFFFFF and unit 4.
    const std::uint32_t lastUnit = highest_ - unit + 1;
    if (start > lastUnit) start = lastUnit;
    // An end before the start, or too close to it, is moved so that the area holds one unit:
    // 0x1000 to 0x1001 with unit 4 becomes 0x1000 to 0x1003.
    if (std::uint64_t{end} < std::uint64_t{start} + unit - 1) {
        if (std::uint64_t{start} + unit - 1 > highest_) {
            start = lastUnit;
            end = highest_;
        } else {
            end = start + unit - 1;
        }
    }
    const i64 window = static_cast<i64>(visible_) * unit_;
    const i64 lastShown = static_cast<i64>(top_) + window - 1;
    const bool whole = start == 0 && end == highest_;
    const i64 size = static_cast<i64>(end) - start + 1;
    // The top is kept while the window still lies within the new area, so changing the limits does
    // not make the view jump. For the whole space only the highest address matters.
    if (lastShown > static_cast<i64>(highest_) ||
        (!whole && (size <= window || top_ < start || top_ > end || lastShown > static_cast<i64>(end))))
        top_ = start;
    areaStart_ = start;
    areaEnd_ = end;
    return Read();
}

std::string MemoryViewModel::unitName(int width) const { return qel::host::unitName(core_, width); }

bool MemoryViewModel::SetDataLength(std::uint32_t command) {
    if (command == lengthCommand_ || command < mem_cmd::kByte || command > mem_cmd::kLword) return false;
    const int unit = unitOf(command);
    // An empty name means the target has no unit of this width.
    if (unitName(unit).empty()) return false;
    lengthCommand_ = command;
    applyUnit();
    // A longer unit makes the window cover more bytes, so the top may have to go back; for bytes
    // the window only shrinks.
    if (unit_ > 1) {
        const i64 u = unit_;
        const i64 window = static_cast<i64>(visible_) * u;
        const i64 end = areaEnd_;
        const i64 top = top_;
        // The last byte of the last whole unit counted from top. With end 0xFFFF, top 0xFFF1 and
        // unit 4, 3 bytes are left over and e is 0xFFFC.
        const i64 e = end - (((end - top) % u + 1) % u);
        if (e - top < window - 1) {
            const i64 first = firstUnitPosition();
            top_ = static_cast<std::uint32_t>(e - first < window - 1 ? first : std::max<i64>(e - (window - 1), areaStart_));
        }
    }
    // Cleared before Read, so that the bytes are fetched anew with the access size set by
    // applyUnit.
    if (core_.IN1_Clear_Mem_Cache) core_.IN1_Clear_Mem_Cache();
    Read();
    const auto u = static_cast<std::uint32_t>(unit_);
    // Widens the selection to whole units: with unit 4, 0x103 to 0x105 becomes 0x100 to 0x107.
    selectionStart_ &= ~(u - 1);
    selectionEnd_ = (selectionEnd_ & ~(u - 1)) + u - 1;
    return true;
}

bool MemoryViewModel::SetDisplay(std::uint32_t command) {
    if (command < mem_cmd::kDec || command > mem_cmd::kJis || command == displayCommand_) return false;
    if (command == mem_cmd::kSjis || command == mem_cmd::kJis) {
        if (!enabled(command)) return false;
        displayCommand_ = command;
        // enabled has already made sure that a 2-byte unit exists, so the length change is not
        // refused for want of a name.
        if (unit_ != 2) SetDataLength(mem_cmd::kWord);
        return true;
    }
    displayCommand_ = command;
    return true;
}

bool MemoryViewModel::CycleRadix() {
    switch (displayCommand_) {
        case mem_cmd::kHex: return SetDisplay(mem_cmd::kBin);
        case mem_cmd::kBin: return SetDisplay(mem_cmd::kDec);
        // Decimal and the character displays all go to hexadecimal, which closes the round.
        default: return SetDisplay(mem_cmd::kHex);
    }
}

bool MemoryViewModel::CycleLength() {
    switch (lengthCommand_) {
        case mem_cmd::kByte: return SetDataLength(mem_cmd::kWord);
        case mem_cmd::kWord:
            // Lword is offered only with a data bus of 16 bits or more; otherwise the round goes
            // straight back to Byte.
            return SetDataLength(core_.IN1_Get_mcu_info && core_.IN1_Get_mcu_info(kMcuDataBusBits) > 15 ? mem_cmd::kLword : mem_cmd::kByte);
        default: return SetDataLength(mem_cmd::kByte);
    }
}

int MemoryViewModel::Refresh() {
    if (core_.IN1_Clear_Mem_Cache) core_.IN1_Clear_Mem_Cache();
    return Read();
}

void MemoryViewModel::ToggleCache() {
    cacheMode_ = cacheMode_ == 1 ? 0 : 1;
    access_.SetCache(cacheMode_);
    // Turned off, the lines are read past the cache at once.
    if (cacheMode_ == 0) Read();
}

bool MemoryViewModel::enabled(std::uint32_t command) const {
    const std::uint64_t size = areaSize();
    switch (command) {
        // The unit needs a name and an area that can hold it; a size of 0 does not disable the
        // command.
        case mem_cmd::kWord: return !unitName(2).empty() && !(size != 0 && size < 2);
        case mem_cmd::kLword: return !unitName(4).empty() && !(size != 0 && size < 4);
        case mem_cmd::kSjis:
        case mem_cmd::kJis: return IsJapanese() && size != 1 && !unitName(2).empty();
        case mem_cmd::kFollowDialog: return stopped_;
        default:
            if (command >= mem_cmd::kFollowFirst && command < mem_cmd::kFollowFirst + static_cast<std::uint32_t>(registerRows_))
                return stopped_;
            return true;
    }
}

bool MemoryViewModel::checked(std::uint32_t command) const {
    // The range tests rely on the length commands and the display commands each being numbered
    // without gaps.
    if (command >= mem_cmd::kByte && command <= mem_cmd::kLword) return command == lengthCommand_;
    if (command >= mem_cmd::kDec && command <= mem_cmd::kJis) return command == displayCommand_;
    if (command == mem_cmd::kCache) return cacheMode_ == 1;
    return false;
}

int MemoryViewModel::DebugMove(std::uint32_t start, std::uint32_t end, std::uint32_t destination) const {
    // The byte-wise IN1_Move is also taken for longer units when the data bus is 8 bits or its
    // width cannot be asked.
    const bool bytes = unit_ == 1 || !core_.IN1_Get_mcu_info || core_.IN1_Get_mcu_info(kMcuDataBusBits) <= 8;
    auto move = bytes ? core_.IN1_Move : core_.IN1_Move2;
    return move && move(start, end, destination) ? 1 : 0;
}

MemoryViewModel::Reaction MemoryViewModel::OnUpdate(long hint) {
    switch (hint) {
        case 1001:
            // Greys the follow commands in enabled until one of the stopping hints below sets the
            // flag again.
            stopped_ = false;
            return Reaction::Repaint;
        case 1002: case 1003: case 1004: case 1005: case 1006: case 1007:
        case 1010: case 1011: case 1012: case 1309:
            stopped_ = true;
            ReadAgain();
            return Reaction::Repaint;
        case 1009:
        case 1021:
            // Only the memory is read again here; the registers, the followed address and stopped_
            // stay as they are.
            Read();
            return Reaction::Repaint;
        case 1200: return Reaction::Font;
        case 1310: return Reaction::Repaint;
        default: return Reaction::None;
    }
}

std::string MemoryViewModel::addressText(std::uint32_t address) const { return formatAddress(addressDigits_, address); }

}  // namespace qel::host
