/*
 * Holds the state of a hex view that slides over a RAM area in rows of 16 bytes, and turns the
 * bytes into text runs. The core answers what the target can do, while CRramData supplies bytes,
 * attributes and change marks. ApplyView only takes over stored values, so ReconcileArea has to
 * follow to settle the base and recompute the area's end, and SetClientLines after that to fit the
 * rows. ApplyWindow then hands the shown range to the data, from which Runs, DoubleBytes and
 * ShownBytes read.
 */
#include "host/datawin/rram/rram_monitor.h"

#include "host/datawin/memaccess/shift_jis.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace qel::host {

namespace {

namespace rram_cmd = rram_command;

// Keeps empty fields, so "1,,2" gives three and a trailing comma adds an empty last one; the count
// checks of both parsers rely on that. The views point into the caller's text and must not outlive
// it.
std::vector<std::string_view> fields(std::string_view text) {
    std::vector<std::string_view> out;
    while (true) {
        const std::size_t comma = text.find(',');
        out.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) return out;
        text.remove_prefix(comma + 1);
    }
}

std::optional<std::uint32_t> hexField(std::string_view field) {
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\r')) field.remove_suffix(1);
    // Eight hex digits are the most that 32 bits hold.
    if (field.empty() || field.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value, 16);
    // from_chars stops at the first character it cannot use, so it is the end check that refuses
    // "12G".
    if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return value;
}

// Trims like hexField, but reads decimal and accepts a minus sign; a number too large for int
// gives none.
std::optional<int> intField(std::string_view field) {
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\r')) field.remove_suffix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value, 10);
    if (field.empty() || error != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return value;
}

constexpr std::pair<std::int32_t, const char*> kUnitNames[] = {
    {266, "&Hword"}, {267, "&Word"}, {268, "&Dword"}, {269, "&Lword"}};

}  // namespace

std::string formatRramView(const RramViewSetting& s) {
    char text[160];
    // Four hex values of up to 8 digits, seven ints of up to 11 characters and ten commas make 119
    // characters at most, so the buffer holds any setting. parseRramView reads the fields back in
    // this order.
    std::snprintf(text, sizeof text, "%lx,%lx,%lx,%lx,%d,%d,%d,%d,%d,%d,%d", static_cast<unsigned long>(s.viewAddress),
                  static_cast<unsigned long>(s.areaStart), static_cast<unsigned long>(s.areaStart2),
                  static_cast<unsigned long>(s.areaEnd), s.horizontal, s.characters, static_cast<int>(s.length),
                  static_cast<int>(s.radix), s.rowWidth, s.unitBytes, s.cellWidth);
    return text;
}

std::optional<RramViewSetting> parseRramView(std::string_view text) {
    const auto parts = fields(text);
    if (parts.size() != 11) return std::nullopt;
    std::uint32_t hex[4]{};
    for (int i = 0; i < 4; ++i) {
        const auto value = hexField(parts[std::size_t(i)]);
        if (!value) return std::nullopt;
        hex[i] = *value;
    }
    int numbers[7]{};
    for (int i = 0; i < 7; ++i) {
        const auto value = intField(parts[std::size_t(i) + 4]);
        if (!value) return std::nullopt;
        numbers[i] = *value;
    }
    RramViewSetting s;
    s.viewAddress = hex[0];
    s.areaStart = hex[1];
    s.areaStart2 = hex[2];
    s.areaEnd = hex[3];
    s.horizontal = numbers[0];
    s.characters = numbers[1];
    // Ranges are not checked here: a negative length becomes a large unsigned number, which
    // ApplyView replaces with kByte.
    s.length = static_cast<std::uint32_t>(numbers[2]);
    s.radix = static_cast<std::uint32_t>(numbers[3]);
    s.rowWidth = numbers[4];
    s.unitBytes = numbers[5];
    s.cellWidth = numbers[6];
    return s;
}

std::string formatRramColours(const std::array<std::uint32_t, 6>& c) {
    char text[120];
    std::snprintf(text, sizeof text, "%lx,%lx,%lx,%lx,%lx,%lx", static_cast<unsigned long>(c[0]),
                  static_cast<unsigned long>(c[1]), static_cast<unsigned long>(c[2]), static_cast<unsigned long>(c[3]),
                  static_cast<unsigned long>(c[4]), static_cast<unsigned long>(c[5]));
    return text;
}

std::optional<std::array<std::uint32_t, 6>> parseRramColours(std::string_view text) {
    const auto parts = fields(text);
    if (parts.size() != 6) return std::nullopt;
    std::array<std::uint32_t, 6> colours{};
    for (std::size_t i = 0; i < 6; ++i) {
        const auto value = hexField(parts[i]);
        if (!value) return std::nullopt;
        colours[i] = *value;
    }
    return colours;
}

// Both references are kept, so the core table and the data must outlive the monitor. Without
// IN1_Get_mcu_info the member defaults stand: top 0xFFFFFFFF, 8 digits, little-endian.
RramMonitor::RramMonitor(const CoreFunctions& core, CRramData& data) : core_(core), data_(data) {
    if (core_.IN1_Get_mcu_info) {
        const std::int32_t top = core_.IN1_Get_mcu_info(kRramTopAddressQuery);
        if (top > 0) top_ = static_cast<std::uint32_t>(top);
        const std::int32_t digits = core_.IN1_Get_mcu_info(kRramAddressDigitsQuery);
        // The limit of 8 keeps the padded number within the 16-character buffer of AddressText.
        if (digits > 0 && digits <= 8) digits_ = digits;
        bigEndian_ = core_.IN1_Get_mcu_info(kRramByteOrderQuery) == kRramBigEndianAnswer;
    }
    japanese_ = core_.ENV_Get_LANG && core_.ENV_Get_LANG() == 0;
    viewAddress_ = areaStart_ = areaStart2_ = data_.AreaBase();
    // The sum is taken in 64 bits so that an area touching the end of the address space does not
    // wrap: 0xFFFFFC00 with 0x400 bytes ends at 0xFFFFFFFF. An empty area subtracts nothing and
    // ends where it starts.
    areaEnd_ = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t(areaStart_) + data_.Size() - (data_.Size() ? 1 : 0), top_));
}

std::int32_t RramMonitor::Service(std::int32_t query) const {
    return core_.IN1_Get_service_info ? core_.IN1_Get_service_info(query) : 0;
}

int RramMonitor::CharacterColumnStart() const {
    // The division runs first and gives the units in a row. With 16 bytes a row, units of 2 and
    // cells 5 wide, 8 * 5 + 1 puts the column 41 characters past the address column.
    return kRramAddressColumn + kRramBytesPerRow / UnitBytes() * CellWidth() + 1;
}

std::string RramMonitor::LengthText(std::uint32_t id) const {
    if (id == rram_cmd::kByte) return "&Byte";
    const std::int32_t bytes = id == rram_cmd::kWord ? 2 : id == rram_cmd::kLword ? 4 : 0;
    if (bytes == 0 || !core_.IN1_Get_mcu_info) return {};
    // Walks the table from its end, so the later name wins when several queries report the same
    // size: if 266 and 267 both answer 2 and the last two do not, the text is "&Word".
    for (auto it = std::rbegin(kUnitNames); it != std::rend(kUnitNames); ++it)
        if (core_.IN1_Get_mcu_info(it->first) == bytes) return it->second;
    return {};
}

RramMonitor::CommandState RramMonitor::State(std::uint32_t id) const {
    switch (id) {
    case rram_cmd::kByte:
    case rram_cmd::kWord:
    case rram_cmd::kLword: return {!LengthText(id).empty(), length_ == id};
    case rram_cmd::kDec:
    case rram_cmd::kHex: return {true, radix_ == id};
    case rram_cmd::kAscii: return {true, characterKind_ == id};
    case rram_cmd::kSjis:
    case rram_cmd::kJis: return {japanese_, characterKind_ == id};
    case rram_cmd::kCharacterColumn: return {true, characters_};
    // Always on, whatever the target answers: the main menu loses the items
    // of what it cannot do (CRramWnd::TrimMenu), the tool bar keeps its
    // buttons, and Clear is what starts sampling again after a failed sample.
    case rram_cmd::kColour:
    case rram_cmd::kArea:
    case rram_cmd::kClear: return {true, false};
    default: return {};
    }
}

bool RramMonitor::Command(std::uint32_t id) {
    switch (id) {
    case rram_cmd::kByte:
    case rram_cmd::kWord:
    case rram_cmd::kLword:
        if (!State(id).enabled) return false;
        length_ = id;
        // The cell width depends on length and radix, so an old horizontal position would point at
        // another place in the row; the view returns to the left edge.
        horizontal_ = 0;
        data_.SetDataLength(id);
        return true;
    case rram_cmd::kDec:
    case rram_cmd::kHex:
        // Choosing the current radix again asks for no redraw, unlike the length commands, which
        // report true even for the length already set.
        if (radix_ == id) return false;
        radix_ = id;
        horizontal_ = 0;
        return true;
    case rram_cmd::kRadixStep: return Command(radix_ == rram_cmd::kHex ? rram_cmd::kDec : rram_cmd::kHex);
    // Steps from byte to word to long and back to byte; long is left out unless the core answers
    // more than 15 to kRramLongUnitQuery.
    case rram_cmd::kLengthStep: {
        std::uint32_t next = rram_cmd::kByte;
        if (length_ == rram_cmd::kByte) next = rram_cmd::kWord;
        else if (length_ == rram_cmd::kWord)
            next = core_.IN1_Get_mcu_info && core_.IN1_Get_mcu_info(kRramLongUnitQuery) > 15 ? rram_cmd::kLword : rram_cmd::kByte;
        length_ = next;
        horizontal_ = 0;
        data_.SetDataLength(next);
        return true;
    }
    case rram_cmd::kAscii:
    case rram_cmd::kSjis:
    case rram_cmd::kJis:
        if (!State(id).enabled) return false;
        characterKind_ = id;
        return true;
    case rram_cmd::kCharacterColumn: characters_ = !characters_; return true;
    default: return false;
    }
}

// Takes the addresses unchecked and ignores the stored area end, so the view address may lie
// outside the area until ReconcileArea has run.
void RramMonitor::ApplyView(const RramViewSetting& s) {
    viewAddress_ = s.viewAddress;
    areaStart_ = s.areaStart;
    areaStart2_ = s.areaStart2;
    horizontal_ = std::max(0, s.horizontal);
    characters_ = s.characters != 0;
    // The range test works because the three length ids are consecutive, 42202 to 42204.
    length_ = s.length >= rram_cmd::kByte && s.length <= rram_cmd::kLword ? s.length : rram_cmd::kByte;
    radix_ = s.radix == rram_cmd::kDec || s.radix == rram_cmd::kHex ? s.radix : rram_cmd::kHex;
    // Row width, unit and cell width follow from the rest: stored ones
    // that disagree (a unit of 0 walked no bytes) are not taken.
    data_.SetDataLength(length_);
}

RramViewSetting RramMonitor::ViewSetting() const {
    RramViewSetting s;
    s.viewAddress = viewAddress_;
    s.areaStart = areaStart_;
    s.areaStart2 = areaStart2_;
    s.areaEnd = areaEnd_;
    s.horizontal = horizontal_;
    s.characters = characters_ ? 1 : 0;
    s.length = length_;
    s.radix = radix_;
    s.rowWidth = RowWidth();
    s.unitBytes = UnitBytes();
    s.cellWidth = CellWidth();
    return s;
}

bool RramMonitor::ReconcileArea(bool starting) {
    bool ok = true;
    const std::uint32_t coreBase = data_.CoreBase();
    if (areaStart_ != coreBase) {
        if (starting && data_.SetArea(areaStart_)) {
            // The core took the saved base.
        } else {
            // Two paths lead here. While starting, the core has refused the saved base and the
            // result is false; otherwise taking the core's base is the normal course and the
            // result stays true.
            ok = !starting;
            areaStart_ = coreBase;
        }
    }
    // areaStart2_ still holds the former base when areaStart_ was replaced above. A difference
    // means the view address belongs to another area, so the view goes to the new start.
    if (areaStart_ != areaStart2_) {
        viewAddress_ = areaStart_;
        areaStart2_ = areaStart_;
    }
    areaEnd_ = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t(areaStart_) + data_.Size() - (data_.Size() ? 1 : 0), top_));
    // A view address outside the area or off a line would read outside it.
    if (viewAddress_ < areaStart_ || viewAddress_ > areaEnd_ || viewAddress_ % 16 != 0) viewAddress_ = areaStart_;
    return ok;
}

void RramMonitor::SetClientLines(int lines) {
    // One line goes to the heading: 21 lines show 20 rows, and an area of 1024 bytes caps the rows
    // at 64. Below two lines no row fits.
    rows_ = lines < 2 ? 0 : std::min<int>(lines - 1, static_cast<int>(data_.Size() / 16));
    keepRowsInside();
}

void RramMonitor::keepRowsInside() {
    // The highest line number the first row may have. For the area 0x1000-0x13FF with 20 rows it
    // is 0x1400 / 16 - 20 = 300, address 0x12C0. Signed 64 bits keep the + 1 from wrapping at
    // 0xFFFFFFFF and allow a negative result.
    const std::int64_t lastFirst = (std::int64_t(areaEnd_) + 1) / 16 - rows_;
    if (std::int64_t(viewAddress_ / 16) > lastFirst)
        viewAddress_ = static_cast<std::uint32_t>(std::max<std::int64_t>(lastFirst, areaStart_ / 16) * 16);
    if (viewAddress_ < areaStart_) viewAddress_ = areaStart_;
}

int RramMonitor::ApplyWindow() { return data_.SetWindow(viewAddress_, static_cast<std::uint32_t>(rows_) * 16); }

int RramMonitor::ScrollRange() const { return std::max(0, static_cast<int>(data_.Size() / 16) - rows_); }

// The subtraction is unsigned and needs a view address not below the area start, which
// ReconcileArea and keepRowsInside restore.
int RramMonitor::ScrollPosition() const { return static_cast<int>((viewAddress_ - areaStart_) / 16); }

bool RramMonitor::ScrollToRow(std::int64_t row) {
    const std::int64_t kept = std::clamp<std::int64_t>(row, 0, ScrollRange());
    const auto address = static_cast<std::uint32_t>(areaStart_ + kept * 16);
    if (address == viewAddress_) return false;
    viewAddress_ = address;
    data_.ChangeAddr(viewAddress_);
    return true;
}

bool RramMonitor::ScrollHorizontal(int position, int visible) {
    // A row of 92 characters with 80 visible leaves positions 0 to 12.
    const int kept = std::clamp(position, 0, HorizontalRange(visible));
    if (kept == horizontal_) return false;
    horizontal_ = kept;
    return true;
}

std::uint32_t RramMonitor::baseFor(std::uint32_t address, bool& mapFailed) const {
    const std::uint32_t size = data_.Size();
    std::uint64_t start = address;
    // Pulls the start back until the whole area ends at the top: with top 0xFFFF and size 0x400,
    // address 0xFE00 becomes 0xFC00. An area larger than the address space starts at 0.
    if (size > 0 && start + size - 1 > top_) start = std::uint64_t(top_) + 1 >= size ? std::uint64_t(top_) + 1 - size : 0;
    std::optional<std::uint32_t> lastMapped;
    mapFailed = false;
    if (core_.IN1_Check_Map) {
        std::uint32_t mapped = 0, last = 0;
        const auto end = static_cast<std::uint32_t>(std::min<std::uint64_t>(start + size - (size ? 1 : 0), top_));
        if (core_.IN1_Check_Map(static_cast<std::uint32_t>(start), end, &mapped, &last) != 1) {
            mapFailed = true;
            return 0;
        }
        // Not all mapped: the core names the last mapped address.
        if (mapped != 1) lastMapped = last;
    }
    // An answer of 0, which Service also gives when the core lacks the function, selects the mask
    // that rounds to 16 bytes.
    const std::int32_t mask = Service(kRramBaseMaskQuery);
    return rramNewBase(static_cast<std::uint32_t>(start), size, top_, lastMapped,
                       mask != 0 ? static_cast<std::uint32_t>(mask) : ~std::uint32_t{15});
}

RramMonitor::AddressMove RramMonitor::PlanAddress(std::uint32_t address) const {
    AddressMove move;
    // Rounds down to a line start, 0x1234 to 0x1230. The kind stays Move when the result lies
    // inside the area.
    move.address = address & ~std::uint32_t{15};
    if (move.address > top_) {
        move.kind = AddressMove::Kind::OutOfRange;
    } else if (move.address < areaStart_ || move.address > areaEnd_) {
        bool failed = false;
        move.base = baseFor(move.address, failed);
        move.kind = failed ? AddressMove::Kind::MapFailed : AddressMove::Kind::AskBase;
    }
    return move;
}

// Unlike PlanAddress, this works out a base even for an address inside the present area, and
// success leaves the kind at Move with `base` filled in. The first map query uses the address as
// given, before rounding.
RramMonitor::AddressMove RramMonitor::PlanArea(std::uint32_t address) const {
    AddressMove move;
    std::uint32_t mapped = 0, attribute = 0;
    if (core_.IN1_Check_Map && core_.IN1_Check_Map(address, address, &mapped, &attribute) != 1) {
        move.kind = AddressMove::Kind::MapFailed;
        return move;
    }
    move.address = address & ~std::uint32_t{15};
    if (move.address > top_) {
        move.kind = AddressMove::Kind::OutOfRange;
        return move;
    }
    bool failed = false;
    move.base = baseFor(move.address, failed);
    if (failed) move.kind = AddressMove::Kind::MapFailed;
    return move;
}

std::string RramMonitor::BaseQuestion(std::uint32_t base) const {
    char format[32];
    // Builds the format of the second call, since the digit count varies: 6 digits give
    // "%s%06lXH.", which shows 0x1F00 as 001F00H.
    std::snprintf(format, sizeof format, "%%s%%0%ldlXH.", static_cast<long>(digits_));
    char text[160];
    std::snprintf(text, sizeof text, format,
                  "Specified address is out of RAM monitor area, so \nthat base monitor address change into ",
                  static_cast<unsigned long>(base));
    return text;
}

bool RramMonitor::MoveTo(std::uint32_t address) {
    // Rounding down could fall below an area start that is not on a line, hence the max. Near the
    // area's end keepRowsInside moves the view back, and the address then appears below the first
    // row.
    viewAddress_ = std::max(address & ~std::uint32_t{15}, areaStart_);
    keepRowsInside();
    return data_.ChangeAddr(viewAddress_) == 1;
}

bool RramMonitor::SetArea(std::uint32_t base) {
    if (!data_.SetArea(base)) return false;
    viewAddress_ = areaStart_ = areaStart2_ = base;
    areaEnd_ = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t(base) + data_.Size() - (data_.Size() ? 1 : 0), top_));
    data_.ChangeAddr(base);
    return true;
}

void RramMonitor::AreaMoved() {
    // Must be taken before areaStart_ is overwritten. A view at 0x1040 in an area from 0x1000 goes
    // to 0x2040 when the base becomes 0x2000.
    const std::uint32_t offset = viewAddress_ - areaStart_;
    const std::uint32_t base = data_.CoreBase();
    areaStart_ = areaStart2_ = base;
    areaEnd_ = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t(base) + data_.Size() - (data_.Size() ? 1 : 0), top_));
    if (data_.AreaBase() != base) data_.SetAreaLocal(base);
    // An offset beyond the area, including one that wrapped because the view lay below the start,
    // falls back to the base.
    viewAddress_ = base + (offset < data_.Size() ? offset : 0);
    keepRowsInside();
    data_.ChangeAddr(viewAddress_);
}

std::vector<RramDrawRun> RramMonitor::Runs(bool changedOnly) const {
    std::vector<RramDrawRun> out;
    const int unit = UnitBytes();
    const int units = kRramBytesPerRow / unit;
    const int cell = CellWidth();
    for (int row = 0; row < rows_; ++row) {
        const std::uint32_t base = viewAddress_ + static_cast<std::uint32_t>(row) * 16;
        if (base > areaEnd_) break;
        std::vector<bool> changed(static_cast<std::size_t>(units), false);
        std::vector<std::vector<std::uint8_t>> attributes(static_cast<std::size_t>(units));
        std::uint8_t bytes[16]{}, attrs[16]{};
        for (int b = 0; b < 16; ++b) {
            const std::uint32_t a = base + static_cast<std::uint32_t>(b);
            bytes[b] = data_.GetData(a);
            attrs[b] = data_.GetAttr(a);
            // One changed byte marks its whole unit: with units of 4, a change in byte 6 marks
            // unit 1.
            if (data_.IsChanged(a)) changed[std::size_t(b / unit)] = true;
            attributes[std::size_t(b / unit)].push_back(attrs[b]);
        }
        for (const RramRun& run : rramRuns(changed, attributes)) {
            if (changedOnly && !run.changed) continue;
            RramDrawRun draw;
            draw.row = row;
            draw.firstUnit = run.firstUnit;
            draw.units = run.units;
            draw.changed = run.changed;
            draw.attribute = run.attribute;
            draw.cellColumn = kRramAddressColumn + run.firstUnit * cell;
            // This column has one character for a byte, not for a unit, so a run from unit 3 of
            // 2-byte units starts 6 characters in.
            draw.characterColumn = characters_ ? CharacterColumnStart() + run.firstUnit * unit : -1;
            for (int u = run.firstUnit; u < run.firstUnit + run.units; ++u) {
                draw.cells += rramUnitText(bytes + u * unit, attrs + u * unit, unit, radix_, bigEndian_);
                for (int b = u * unit; b < (u + 1) * unit; ++b)
                    draw.characters += bytes[b] < 0x20 || bytes[b] > 0x7E ? '.' : static_cast<char>(bytes[b]);
            }
            out.push_back(std::move(draw));
        }
    }
    return out;
}

std::vector<RramDoubleByte> RramMonitor::DoubleBytes() const {
    std::vector<RramDoubleByte> out;
    if (!characters_ || characterKind_ == rram_cmd::kAscii) return out;
    const int shown = rows_ * 16;
    // The shown bytes are searched as one stream, so a character may begin at the end of one row
    // and take its second byte from the next; it is placed by its first. Where no character is
    // found, the search moves on by a single byte.
    for (int p = 0; p + 1 < shown; ++p) {
        const std::uint32_t a = viewAddress_ + static_cast<std::uint32_t>(p);
        const std::uint8_t first = data_.GetData(a), second = data_.GetData(a + 1);
        // Bytes 0x82 0xA0 give 0x82A0 in big-endian order and 0xA082 otherwise. This order is set
        // apart from the target's bigEndian_, which Runs uses.
        std::uint16_t code = kanjiBigEndian_ ? std::uint16_t(first << 8 | second) : std::uint16_t(second << 8 | first);
        if (characterKind_ == rram_cmd::kJis) {
            const auto converted = jisToShiftJis(code);
            if (!converted) continue;
            code = *converted;
        }
        if (!isShiftJisPair(code)) continue;
        out.push_back({p / 16, CharacterColumnStart() + p % 16, code, data_.GetAttr(a)});
        ++p;  // its second byte belongs to this character
    }
    return out;
}

std::string RramMonitor::AddressText(std::uint32_t address) const {
    char text[16];
    std::snprintf(text, sizeof text, "%0*lX", digits_, static_cast<unsigned long>(address));
    return text;
}

std::optional<std::string> RramMonitor::Title(const std::string& windowTitle) {
    if (titleAddress_ == viewAddress_) return std::nullopt;
    if (core_.LOAD_IsLoading && core_.LOAD_IsLoading()) return std::nullopt;
    // Noted only after the load check: set earlier, it would make the calls after the load find
    // the address already shown and return no title.
    titleAddress_ = viewAddress_;
    const char* symbol = core_.LOAD_ValToSym ? core_.LOAD_ValToSym(0, viewAddress_) : nullptr;
    const std::string name = symbol && *symbol ? std::string(symbol) : AddressText(viewAddress_);
    return windowTitle + " [" + name + "]";
}

std::vector<std::uint8_t> RramMonitor::ShownBytes() const {
    // Bytes come in address order whatever the unit size or byte order; with no rows the result is
    // empty.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rows_) * 16);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = data_.GetData(viewAddress_ + static_cast<std::uint32_t>(i));
    return bytes;
}

}  // namespace qel::host
