/*
 * Keeps the list of watch entries and turns each expression into an address, then a value, then
 * text. evaluate settles the address, refreshEntry takes the unit from the RAM monitor or the
 * target, and formatValue makes the text; a row has to pass through them in that order. Where a
 * shown value may no longer hold, the row's valueCurrent flag is cleared, and the next repaint
 * reads the visible rows so marked before it calls the window back. Reads can let events through,
 * so rows are read on a copy in readEntry and indexes are checked again afterwards.
 */
#include "host/datawin/asmwatch/asm_watch_model.h"

#include "host/datawin/asmwatch/asm_watch_point_file.h"
#include "host/datawin/asmwatch/watch_value_format.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/templates/window_kinds.h"
#include "platform/ui/ui_services.h"

#include <algorithm>

namespace qel::host {

namespace {

constexpr int kErrorWatchLimit = 1600;
constexpr int kErrorSaveFailed = 1604;

// The entry a Set dialog or a read was asked for, still the same entry after
// it: what it watches, in which width and form.
bool sameEntry(const AsmWatchRow& now, const AsmWatchRow& asked) {
    // Address, value text and flags are left out on purpose: a re-read in the meantime must not
    // make the entry look like another one. Two entries with the same definition cannot be told
    // apart here.
    const AsmWatchPoint& a = now.point;
    const AsmWatchPoint& b = asked.point;
    return a.entryKind == b.entryKind && a.bitForm == b.bitForm && a.sizeCode == b.sizeCode && a.radix == b.radix &&
           a.expressionText == b.expressionText && a.bitNumberText == b.bitNumberText &&
           a.bitSymbolText == b.bitSymbolText && a.bitNumber == b.bitNumber &&
           now.value.unitWidth == asked.value.unitWidth;
}

}  // namespace

AsmWatchModel::AsmWatchModel(const CoreFunctions& core, AsmWatchPrompts& prompts, DialogErrors errors,
                             std::function<std::uint32_t()> clock)
    : target_(core), prompts_(prompts), errors_(std::move(errors)), clock_(std::move(clock)) {
    addressDigits_ = std::clamp(target_.addressDigits(), 0, 8);
    const bool wide = target_.mcuInfo(static_cast<std::int32_t>(WatchSizeCode::Lword)) > 2 ||
                      target_.mcuInfo(static_cast<std::int32_t>(WatchSizeCode::Dword)) > 2 ||
                      target_.mcuInfo(static_cast<std::int32_t>(WatchSizeCode::Word)) >= 3;
    dataWidth_ = wide ? 39 : 19;
    monitorAvailable_ = target_.serviceInfo(kServiceRamMonitor) != 0;
    defaultPeriod_ = target_.serviceInfo(kServiceSlowSampling) == 1 ? kSlowPeriod : kDefaultPeriod;
    period_ = defaultPeriod_;
    // Counting starts now, so the first sample comes one whole period after construction.
    lastSample_ = clock_ ? clock_() : 0;
    // Has to follow the setting of monitorAvailable_, which is passed on to the target with the
    // request.
    readMonitorArea();
}

// With 6 address digits this gives 2 + 6 + 3 = 11 characters; with 4 digits the sum is 9 and the
// minimum of 10 applies.
int AsmWatchModel::addressWidth() const { return std::max(2 + addressDigits_ + 3, 10); }

void AsmWatchModel::setLayout(const Layout& layout) {
    layout_ = layout;
    repaintEverything();
    rangesChanged();
}

bool AsmWatchModel::cursorOnValidMemoryEntry() const {
    return cursorOnValidEntry() && !rows_[std::size_t(cursor_)].point.isBit();
}

// ---- entries --------------------------------------------------------------

bool AsmWatchModel::insert(const AsmWatchPoint& point) {
    if (full()) {
        errors_.numberWithValue(kErrorWatchLimit, kMaxEntries);
        return false;
    }
    // The cursor may stand on the empty row, so entryCount() itself is a legal place and appends.
    // Anywhere else the new entry pushes the one under the cursor down, and the cursor stays on
    // the new one.
    cursor_ = std::clamp(cursor_, 0, entryCount());
    const int at = cursor_;
    rows_.insert(rows_.begin() + at, AsmWatchRow{point, {}});
    // Needed before the read: EvalBitAddress checks the bit number against this width, and
    // refreshEntry reads a unit of this width.
    rows_[std::size_t(at)].value.unitWidth = target_.unitWidth(point.sizeCode);
    // The result is not used, because an entry that cannot be evaluated still belongs in the list;
    // it stays there as an inactive row.
    readEntry(at, [this](AsmWatchRow& row) {
        evaluate(row);
        refreshEntry(row);
        return true;
    });
    repaintRows();
    rangesChanged();
    return true;
}

bool AsmWatchModel::InsertMemWatch(const std::string& expression, WatchSizeCode size, WatchRadix radix) {
    AsmWatchPoint point;
    point.entryKind = kMemoryEntry;
    point.expressionText = expression;
    point.sizeCode = size;
    point.radix = radix;
    return insert(point);
}

bool AsmWatchModel::InsertBitWatch(std::int32_t form, const std::string& symbol, const std::string& bitText,
                                   const std::string& addressText, WatchSizeCode size) {
    AsmWatchPoint point;
    point.entryKind = kBitEntry;
    // Any form other than kBitBySymbol is taken as a bit by address, so an unexpected number from
    // a file or dialog still gives a defined entry.
    point.bitForm = form == kBitBySymbol ? kBitBySymbol : kBitByAddress;
    if (point.bitForm == kBitBySymbol) {
        point.bitSymbolText = symbol;
        // A bit symbol is watched in its byte, whatever size the caller passed; the bit number and
        // address texts are ignored in this form.
        size = WatchSizeCode::Byte;
    } else {
        point.bitNumberText = bitText;
        point.expressionText = addressText;
    }
    point.sizeCode = size;
    return insert(point);
}

void AsmWatchModel::EvalMemAddress(AsmWatchRow& row) {
    const auto address = target_.evalAsm(row.point.expressionText, 16, kLabelsFirst);
    row.value.addressValid = address && target_.inSpace(*address);
    // On failure the former address stays in the row, so address may be used only while
    // addressValid is true.
    if (row.value.addressValid) row.value.address = *address;
    row.point.valueCurrent = false;
    row.value.fromMonitor = false;
}

void AsmWatchModel::EvalBitAddress(AsmWatchRow& row) {
    // Cleared first, so that each step that fails below simply leaves the entry invalid.
    row.value.addressValid = false;
    if (row.point.bitForm == kBitBySymbol) {
        if (const auto bit = target_.bitSymbol(row.point.bitSymbolText)) {
            row.value.addressValid = true;
            row.value.address = bit->address;
            row.point.bitNumber = static_cast<std::int32_t>(bit->bit);
        }
    } else {
        const auto bit = target_.evalAsm(row.point.bitNumberText, 10, kSymbolsFirst);
        // The bit number must lie within the unit: for a width of 2 the limit is 16, so 15 passes
        // and 16 is refused. A negative width counts as 0, which refuses every bit number.
        const auto bits = static_cast<std::uint32_t>(std::max(row.value.unitWidth, 0)) * 8u;
        if (bit && *bit < bits) {
            const auto address = target_.eval(row.point.expressionText, 16, kLabelsFirst);
            // The width goes into the check as well, unlike for a memory entry, where only the
            // address is passed.
            if (address && target_.inSpace(*address, row.value.unitWidth)) {
                row.value.addressValid = true;
                row.value.address = *address;
                row.point.bitNumber = static_cast<std::int32_t>(*bit);
            }
        }
    }
    row.point.valueCurrent = false;
    row.value.fromMonitor = false;
}

void AsmWatchModel::evaluate(AsmWatchRow& row) {
    if (row.point.isBit())
        EvalBitAddress(row);
    else
        EvalMemAddress(row);
}

bool AsmWatchModel::ReadFromMonitor(AsmWatchRow& row) {
    // An area of size 0 means there is nothing to sample, and refreshEntry then falls back to a
    // target read.
    if (!row.value.addressValid || area_.size == 0) return false;
    const std::uint64_t first = row.value.address;
    // The whole unit must lie in the area, not just its first byte. With an area of 0x400 bytes at
    // 0x1000, a 4-byte unit at 0x13FC ends at 0x13FF and is accepted; one at 0x13FE ends at 0x1401
    // and is not. The sums are made in 64 bits so that they cannot wrap at the top of the address
    // range.
    const std::uint64_t last = first + static_cast<std::uint64_t>(std::max(row.value.unitWidth, 1)) - 1;
    const std::uint64_t end = std::uint64_t{area_.start} + area_.size;
    if (first < area_.start || last >= end) return false;
    const auto sample = target_.readMonitor(row.value.address, row.value.unitWidth);
    if (!sample) return false;
    row.value.fromMonitor = true;
    row.value.value = sample->value;
    row.value.access = sample->access;
    return true;
}

void AsmWatchModel::formatValue(AsmWatchRow& row) {
    if (!row.point.isBit()) {
        row.point.valueText = FormatMemValue(row.value.value, row.point.radix, row.value.unitWidth);
        return;
    }
    // The byte order decides where the bit stands in the unit as read, so the entry's bit number
    // cannot be used as the shift directly.
    const std::int32_t position = bitPosition(row.point.bitNumber, row.value.unitWidth, target_.littleEndian());
    if (position < 0 || position >= 32 || position >= row.value.unitWidth * 8) {
        row.point.valueText = kNotActive;
        return;
    }
    // The unit is replaced by the single bit: 0x24 at position 5 becomes 1. Calling this a second
    // time without a fresh read would shift that 1 away and give 0, so each call needs a newly
    // read unit in value.
    row.value.value = (row.value.value >> position) & 1u;
    row.point.valueText = row.value.value ? "1" : "0";
}

void AsmWatchModel::refreshEntry(AsmWatchRow& row) {
    if (!row.value.addressValid) {
        row.point.valueText = kNotActive;
    } else if (ReadFromMonitor(row)) {
        formatValue(row);
        row.point.valueCurrent = true;
        return;
    } else if (const auto value = target_.readUnit(row.value.address, row.value.unitWidth)) {
        row.value.value = *value;
        formatValue(row);
    } else {
        row.point.valueText = kNotActive;
    }
    // Set after a failed read or an invalid address too. The row then keeps its inactive text and
    // is not read again at each repaint, only once something marks it stale.
    row.point.valueCurrent = true;
    row.value.fromMonitor = false;
}

bool AsmWatchModel::readEntry(int index, const std::function<bool(AsmWatchRow&)>& read) {
    if (!isEntry(index)) return false;
    // The reads wait for the target, which lets events through: a Delete,
    // Delete All or insert among them changes the rows. The entry is read
    // on a copy, which goes back only to the same entry, still in its place.
    const AsmWatchRow asked = rows_[std::size_t(index)];
    AsmWatchRow row = asked;
    if (!read(row)) return false;
    // The index is checked before the row is compared, since the list may have become shorter
    // during the read. When the check fails the copy is dropped and the caller learns that nothing
    // was stored.
    if (!isEntry(index) || !sameEntry(rows_[std::size_t(index)], asked)) return false;
    rows_[std::size_t(index)] = std::move(row);
    return true;
}

void AsmWatchModel::DeleteEntry() {
    if (!cursorOnEntry()) {
        ui::uiServices().beep();
        return;
    }
    rows_.erase(rows_.begin() + cursor_);
    // The cursor index stays, so the following entry moves under it. The view is clamped before
    // the repaint, because the repaint uses top_ to choose the rows it reads.
    clampView();
    repaintRows();
    rangesChanged();
}

void AsmWatchModel::DeleteAll() {
    if (rows_.empty()) {
        ui::uiServices().beep();
        return;
    }
    if (!prompts_.confirmDeleteAll()) return;
    rows_.clear();
    cursor_ = 0;
    top_ = 0;
    repaintRows();
    rangesChanged();
}

void AsmWatchModel::SetEntryValue() {
    if (!cursorOnValidEntry()) {
        ui::uiServices().beep();
        return;
    }
    const AsmWatchRow asked = rows_[std::size_t(cursor_)];
    const bool bit = asked.point.isBit();
    const std::int32_t width = asked.value.unitWidth;
    // Only a decimal memory entry is asked for in base 10; binary and hexadecimal entries and bits
    // use 16. For a bit the dialog gets width 0 in place of the unit's width.
    const std::int32_t radix = !bit && asked.point.radix == WatchRadix::Dec && width > 0 ? 10 : 16;
    const auto answer = prompts_.setValue(bit ? 0 : width, radix);
    // The dialog ran the event loop: the list may have been rebuilt
    // meanwhile. The answer is written only to the entry it was asked for,
    // and with what that entry is now.
    if (!answer || !cursorOnValidEntry()) return;
    // A copy: the bit's read below lets events through.
    const AsmWatchRow now = rows_[std::size_t(cursor_)];
    if (!sameEntry(now, asked)) {
        ui::uiServices().beep();
        return;
    }
    const std::uint32_t address = now.value.address;
    auto value = static_cast<std::uint32_t>(*answer);
    if (bit) {
        // A bit cannot be written alone, so its unit is read, changed and written back whole.
        const auto unit = target_.readUnit(address, width);
        if (!unit) {
            errors_.current();
            return;
        }
        const std::int32_t position = bitPosition(now.point.bitNumber, width, target_.littleEndian());
        if (position < 0 || position >= 32) return;
        // Only the lowest bit of the answer counts. With a unit of 0xA5, position 1 and the answer
        // 1, the result is 0xA7; the other bits keep what was just read.
        value = (*unit & ~(1u << position)) | ((value & 1u) << position);
    } else if (width >= 1 && width <= 3) {
        // Cuts the answer to the unit: 0x12345 for a width of 2 becomes 0x2345. Width 4 is left
        // out because shifting a 32-bit value by 32 is undefined.
        value &= (1u << (8 * width)) - 1;
    }
    if (!target_.writeUnit(address, width, value)) {
        errors_.current();
        return;
    }
    // Checked again, as the bit's read may have let a delete through. The row is only marked
    // stale, so the repaint shows what the target holds now and not what was typed.
    if (cursorOnEntry()) {
        rows_[std::size_t(cursor_)].point.valueCurrent = false;
        rows_[std::size_t(cursor_)].value.fromMonitor = false;
    }
    repaintRows();
}

void AsmWatchModel::setRadix(WatchRadix radix) {
    if (!cursorOnValidMemoryEntry()) {
        ui::uiServices().beep();
        return;
    }
    AsmWatchRow& row = rows_[std::size_t(cursor_)];
    row.point.radix = radix;
    // The text is made only when a value is read, so a new radix shows only after the row is
    // marked stale and read again by the repaint.
    row.point.valueCurrent = false;
    row.value.fromMonitor = false;
    repaintRows();
}

void AsmWatchModel::toggleRadix() {
    const auto first = std::find_if(rows_.begin(), rows_.end(), [](const AsmWatchRow& r) { return !r.point.isBit(); });
    if (first == rows_.end()) return;
    // The first memory entry sets the radix for the whole list, which makes a mixed list uniform:
    // the others take the successor of its radix, not of their own. Bit entries are skipped.
    const WatchRadix next = nextRadix(first->point.radix);
    for (auto& row : rows_) {
        if (row.point.isBit()) continue;
        row.point.radix = next;
        row.point.valueCurrent = false;
        row.value.fromMonitor = false;
    }
    repaintRows();
}

void AsmWatchModel::cycleRadixAt(int index) {
    if (!isEntry(index)) return;
    AsmWatchRow& row = rows_[std::size_t(index)];
    if (row.point.isBit() || !row.value.addressValid) return;
    row.point.radix = nextRadix(row.point.radix);
    row.point.valueCurrent = false;
    repaintRows();
}

void AsmWatchModel::Refresh() {
    // Addresses come before the repaint, since the read it starts shows an invalid row as
    // inactive. Only visible invalid rows are evaluated; valid ones keep their address and just
    // get a new value.
    EvalVisibleInvalid();
    MarkAllStale();
    repaintEverything();
}

void AsmWatchModel::AddAsmWatch(const std::string& text) {
    if (const auto answer = prompts_.addWatch(text)) InsertMemWatch(answer->expression, answer->size, answer->radix);
}

void AsmWatchModel::AddBitAsmWatch(const std::string& text) {
    const std::string preset = target_.serviceInfo(kServiceBitSymbols) == 1 ? text : std::string();
    if (const auto answer = prompts_.bitAddWatch(preset))
        InsertBitWatch(answer->form, answer->symbol, answer->bitText, answer->addressText, answer->size);
}

// ---- commands -------------------------------------------------------------

bool AsmWatchModel::enabled(std::uint32_t command) const {
    namespace c = asm_watch_command;
    switch (command) {
    case c::kSet: return cursorOnValidEntry();
    case c::kDelete: return cursorOnEntry();
    case c::kDeleteAll: return !rows_.empty();
    case c::kBin:
    case c::kDec:
    case c::kHex: return cursorOnValidMemoryEntry();
    case c::kRamMonitorArea: return target_.serviceInfo(kServiceRamMonitorArea) != 0;
    case c::kColour: return target_.serviceInfo(kServiceRamMonitorColour) != 0;
    case c::kSampling: return monitorAvailable_;
    case c::kClear: return target_.serviceInfo(kServiceRamMonitorClear) != 0;
    // Commands not listed are enabled, including ones this model does not run: kFont is enabled
    // here, yet run returns false for it and leaves it to the caller.
    default: return true;
    }
}

bool AsmWatchModel::checked(std::uint32_t command) const {
    namespace c = asm_watch_command;
    const bool memory = cursorOnValidMemoryEntry();
    // Hex is only a placeholder when the cursor is not on a valid memory entry; the memory flag
    // keeps all three radix items unchecked then.
    const WatchRadix radix = memory ? rows_[std::size_t(cursor_)].point.radix : WatchRadix::Hex;
    switch (command) {
    case c::kBin: return memory && radix == WatchRadix::Bin;
    case c::kDec: return memory && radix == WatchRadix::Dec;
    case c::kHex: return memory && radix == WatchRadix::Hex;
    case c::kAddressArea: return layout_.addressShown;
    case c::kSizeArea: return layout_.sizeShown;
    default: return false;
    }
}

bool AsmWatchModel::run(std::uint32_t command) {
    namespace c = asm_watch_command;
    switch (command) {
    case c::kAdd: AddAsmWatch({}); return true;
    case c::kBitAdd:
        if (const auto answer = prompts_.bitAddWatch({}))
            InsertBitWatch(answer->form, answer->symbol, answer->bitText, answer->addressText, answer->size);
        return true;
    case c::kSet: SetEntryValue(); return true;
    case c::kDelete: DeleteEntry(); return true;
    case c::kDeleteAll: DeleteAll(); return true;
    case c::kRefresh: Refresh(); return true;
    case c::kRadixToggle: toggleRadix(); return true;
    case c::kBin: setRadix(WatchRadix::Bin); return true;
    case c::kDec: setRadix(WatchRadix::Dec); return true;
    case c::kHex: setRadix(WatchRadix::Hex); return true;
    case c::kAddressArea: {
        // The change goes through setLayout, so that the header is repainted and the scroll ranges
        // follow the new columns.
        Layout layout = layout_;
        layout.addressShown = !layout.addressShown;
        setLayout(layout);
        return true;
    }
    case c::kSizeArea: {
        Layout layout = layout_;
        layout.sizeShown = !layout.sizeShown;
        setLayout(layout);
        return true;
    }
    case c::kRamMonitorArea: askRamMonitorArea(); return true;
    case c::kColour:
        // True is returned although nothing happens: the command belongs to this window, and false
        // would say that it does not.
        if (!monitorAvailable_) return true;
        if (const auto colours = prompts_.accessColours(colours_)) {
            colours_ = *colours;
            repaintEverything();
        }
        return true;
    case c::kSampling:
        if (!monitorAvailable_) return true;
        if (const auto period = prompts_.samplingPeriod(period_)) period_ = *period;
        return true;
    case c::kClear:
        // The core may not provide this function, so the pointer is tested before the call.
        if (target_.core().IN1_Clear_rram) target_.core().IN1_Clear_rram();
        return true;
    case c::kSave:
        if (const auto file = prompts_.saveFile()) SaveWatchPoints(*file);
        return true;
    case c::kLoad:
        if (const auto file = prompts_.loadFile()) LoadWatchPoints(*file);
        return true;
    default: return false;
    }
}

int AsmWatchModel::showCurrentError() const {
    if (showCurrentKind_) return showCurrentKind_();
    // Without a display set by the owner the error is still shown, but its kind is not known and 0
    // is returned.
    errors_.current();
    return 0;
}

void AsmWatchModel::askRamMonitorArea() {
    const std::string preset = hexAddress(area_.start, addressDigits_);
    const std::int32_t top = target_.topAddress();
    // Asks again after an unusable answer, with the same preset each time. It ends on cancel, on
    // an error of the fatal kind or once a start address is accepted.
    for (;;) {
        const auto text = prompts_.ramMonitorArea(preset);
        if (!text) return;
        const auto value = target_.eval(*text, 16, kLabelsFirst);
        if (!value) {
            if (showCurrentError() == kErrorKindFatal) return;
            ui::uiServices().beep();
            continue;
        }
        // The area starts on a 16-byte boundary, so 0x1237 becomes 0x1230. A top address of -1
        // switches off both range checks below.
        std::uint32_t start = *value & ~0xFu;
        if (top != -1 && start > static_cast<std::uint32_t>(top)) {
            errors_.number(kErrorAreaRange);
            continue;
        }
        if (top != -1 && area_.size > 0 &&
            std::uint64_t{start} + area_.size - 1 > static_cast<std::uint32_t>(top))
            start = static_cast<std::uint32_t>(top) - area_.size + 1;
        // area_ is not changed here; OnUpdate reads it from the target on events 1025 and 1026.
        if (target_.core().IN1_Set_rram_area) target_.core().IN1_Set_rram_area(start);
        return;
    }
}

// ---- events ---------------------------------------------------------------

void AsmWatchModel::OnUpdate(std::int32_t code) {
    switch (code) {
    case 1002:
    case 1003:
    case 1004:
    case 1005:
    case 1006:
        // These events can make an expression resolvable, so visible rows without an address are
        // tried again before all values are read anew.
        EvalVisibleInvalid();
        MarkAllStale();
        repaintRows();
        break;
    case 1009:
    case 1021:
        MarkAllStale();
        repaintRows();
        break;
    case 1010:
        // The list is replaced without being saved first. The cursor must be back at 0 before the
        // load, because loading inserts at the cursor.
        rows_.clear();
        cursor_ = 0;
        top_ = 0;
        loadAutomaticFile();
        // Off-screen rows are evaluated as well, so a row scrolled into view later already has its
        // address.
        EvalAllAddresses();
        MarkAllStale();
        repaintRows();
        rangesChanged();
        break;
    case 1025:
    case 1026:
        // The new area must be known before the repaint, since it decides which rows are read from
        // the monitor.
        readMonitorArea();
        MarkAllStale();
        repaintRows();
        break;
    case 1034: saveAutomaticFile(); break;
    case 1204: sampleTick(); break;
    default: break;
    }
}

void AsmWatchModel::readMonitorArea() { area_ = target_.monitorArea(monitorAvailable_); }

void AsmWatchModel::ReadAgain() {
    // While the gate is closed nothing is changed, not even the stale marks.
    if (!mayRead_()) return;
    EvalAllAddresses();
    MarkAllStale();
    repaintRows();
}

void AsmWatchModel::EvalVisibleInvalid() {
    if (!mayRead_()) return;
    const auto address = [this](AsmWatchRow& row) {
        evaluate(row);
        return true;
    };
    // The bounds are worked out anew on each pass, because a read may let through an event that
    // shortens or scrolls the list.
    for (int i = top_; i < std::min(top_ + visible_, entryCount()); ++i)
        if (!rows_[std::size_t(i)].value.addressValid) readEntry(i, address);
}

void AsmWatchModel::EvalAllAddresses() {
    if (!mayRead_()) return;
    for (int i = 0; i < entryCount(); ++i) readEntry(i, [this](AsmWatchRow& row) {
        evaluate(row);
        return true;
    });
}

void AsmWatchModel::MarkAllStale() {
    // Nothing is read here. Visible rows are read by the next repaint, and the others stay marked
    // until they are in view at a repaint.
    for (auto& row : rows_) row.point.valueCurrent = false;
}

void AsmWatchModel::readVisibleStale() {
    // Stale rows stay stale, and so are read once the work has ended.
    if (!mayRead_()) return;
    // The empty row is not part of the range: with top 10, 5 visible rows and 12 entries, only
    // rows 10 and 11 are looked at.
    for (int i = std::max(top_, 0); i < std::min(top_ + visible_, entryCount()); ++i)
        if (!rows_[std::size_t(i)].point.valueCurrent) readEntry(i, [this](AsmWatchRow& row) {
            refreshEntry(row);
            return true;
        });
}

void AsmWatchModel::repaintRows() {
    readVisibleStale();
    if (repaints_.rows) repaints_.rows();
}

void AsmWatchModel::repaintEverything() {
    readVisibleStale();
    if (repaints_.everything) repaints_.everything();
}

void AsmWatchModel::rangesChanged() {
    if (repaints_.ranges) repaints_.ranges();
}

void AsmWatchModel::sampleTick() {
    if (!monitorAvailable_ || !mayRead_()) return;
    const std::uint32_t now = clock_ ? clock_() : 0;
    // Unsigned subtraction keeps this right when the clock wraps: from 0xFFFFFFF0 to 0x54 is 100,
    // so a period of 100 has just ended.
    if (now - lastSample_ < static_cast<std::uint32_t>(period_)) return;
    lastSample_ = now;
    // Cleared for the whole list, so that only rows sampled in this tick count as coming from the
    // monitor.
    for (auto& row : rows_) row.value.fromMonitor = false;
    std::vector<int> sampled;
    for (int i = std::max(top_, 0); i < std::min(top_ + visible_, entryCount()); ++i) {
        const bool read = readEntry(i, [this](AsmWatchRow& row) {
            // There is no fallback to a target read here: a row outside the area keeps its text
            // and is left out of the cells to repaint.
            if (!ReadFromMonitor(row)) return false;
            formatValue(row);
            row.point.valueCurrent = true;
            return true;
        });
        if (read) sampled.push_back(i);
    }
    if (!sampled.empty() && repaints_.dataCells) repaints_.dataCells(sampled);
}

std::optional<AsmWatchModel::CellColours> AsmWatchModel::dataColours(int index) const {
    if (!isEntry(index) || !rows_[std::size_t(index)].value.fromMonitor) return std::nullopt;
    const std::int32_t access = rows_[std::size_t(index)].value.access;
    // Access 2 takes colours 0 and 1, access 1 takes 2 and 3, and other values take 4 and 5, text
    // before background. With the initial table, access 1 gives text 0x000000 on background
    // 0x0000FF.
    const std::size_t pair = access == 2 ? 0 : access == 1 ? 2 : 4;
    return CellColours{colours_[pair], colours_[pair + 1]};
}

// ---- files ----------------------------------------------------------------

void AsmWatchModel::SaveWatchPoints(const std::string& file) {
    std::vector<std::string> values;
    values.reserve(rows_.size());
    // Written from last to first because loading inserts each entry above the one before. Rows A,
    // B, C are stored as C, B, A, and loading them puts C, then B, then A at the cursor, which
    // gives A, B, C again.
    for (auto row = rows_.rbegin(); row != rows_.rend(); ++row) values.push_back(AsmWatchPointFile::format(row->point));
    std::vector<std::string> leftOut;
    // One message per save: a save that failed wrote none of the entries.
    if (const auto written = AsmWatchPointFile::write(file, values, kept_.of(file).texts, &leftOut); !written)
        errors_.numberWithDetail(kErrorSaveFailed, written.failure());
    else if (!leftOut.empty())
        ui::uiServices().messageBox(leftOutMessage("watch points", file, leftOut), "ASM Watch Window",
                                    ui::Buttons::Ok, ui::Icon::Warning);
}

void AsmWatchModel::LoadWatchPoints(const std::string& file) {
    using Place = NumberedKey::Place;
    KeptEntries kept;
    UnloadedEntries unloaded;
    const std::string limit = "beyond the window's " + std::to_string(kMaxEntries) + " entries";
    // Entries are added to the list already there; nothing is cleared first. The reasons are
    // tested in order and the first that fits is the one reported.
    for (const auto& line : AsmWatchPointFile::read(file)) {
        if (line.place == Place::Repeated) {
            // A repeated key is only reported, not kept, so a later save does not write it back.
            unloaded.addRepeated(line.key);
            continue;
        }
        std::string reason;
        if (line.place == Place::Unnumbered)
            reason = "keys that name no watch point";
        else if (line.place == Place::AfterGap)
            reason = "after a missing key number";
        else if (!line.entry)
            reason = "not readable as watch points";
        else if (full())
            reason = limit;
        if (!reason.empty()) {
            kept.keep({line.key, line.value, line.place, line.stored});
            unloaded.add(line.key, reason);
            continue;
        }
        const AsmWatchPoint& point = *line.entry;
        if (point.isBit())
            InsertBitWatch(point.bitForm, point.bitSymbolText, point.bitNumberText, point.expressionText,
                           point.sizeCode);
        else
            InsertMemWatch(point.expressionText, point.sizeCode, point.radix);
    }
    // Stored under the file's name, from where SaveWatchPoints takes these texts when it writes to
    // the same file. This happens whether or not a message is shown.
    kept_.set(file, std::move(kept));
    if (!unloaded.empty() && kept_.firstTelling(file))
        ui::uiServices().messageBox(unloaded.message("watch points", file), "ASM Watch Window", ui::Buttons::Ok,
                                    ui::Icon::Warning);
}

void AsmWatchModel::loadAutomaticFile() {
    const std::string file = GetWatchPointPath();
    if (!file.empty()) LoadWatchPoints(file);
}

void AsmWatchModel::saveAutomaticFile() {
    const std::string file = GetWatchPointPath();
    if (!file.empty()) SaveWatchPoints(file);
}

}  // namespace qel::host
