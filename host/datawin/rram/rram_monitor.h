// The RAM monitor window without its window: what it shows (data length,
// radix, character kind, the character column), where (view address, area,
// rows, horizontal position), its commands and their states, scrolling,
// the moves of the address and area commands, its settings, and the runs a
// row is drawn in. The view draws what this says and asks the person.
#pragma once

#include "host/datawin/rram/rram_data.h"
#include "host/datawin/rram/rram_layout.h"
#include "host/frame/app/core_functions.h"
#include "platform/portable_types.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::host {

namespace rram_command {
inline constexpr std::uint32_t kFont = 42000;
inline constexpr std::uint32_t kColour = 42002;
inline constexpr std::uint32_t kAddress = 42004;
inline constexpr std::uint32_t kRadixStep = 42105;
inline constexpr std::uint32_t kLengthStep = 42201;
inline constexpr std::uint32_t kByte = 42202;
inline constexpr std::uint32_t kWord = 42203;
inline constexpr std::uint32_t kLword = 42204;
inline constexpr std::uint32_t kDec = 42205;
inline constexpr std::uint32_t kHex = 42206;
inline constexpr std::uint32_t kAscii = 42208;
inline constexpr std::uint32_t kSjis = 42209;
inline constexpr std::uint32_t kJis = 42210;
inline constexpr std::uint32_t kRefresh = 42211;
inline constexpr std::uint32_t kClear = 42300;
inline constexpr std::uint32_t kCharacterColumn = 42301;
inline constexpr std::uint32_t kArea = 42302;
inline constexpr std::uint32_t kSampling = 42303;
inline constexpr std::uint32_t kLogOn = 42706;
inline constexpr std::uint32_t kLogOff = 42707;
}  // namespace rram_command

// The core's queries the window asks.
inline constexpr std::int32_t kRramTopAddressQuery = 263;
inline constexpr std::int32_t kRramAddressDigitsQuery = 264;
inline constexpr std::int32_t kRramByteOrderQuery = 265;
inline constexpr std::int32_t kRramBigEndianAnswer = 273;
inline constexpr std::int32_t kRramLongUnitQuery = 298;
inline constexpr std::int32_t kRramBaseMaskQuery = 302;
inline constexpr std::int32_t kRramAreaQuery = 1024;
inline constexpr std::int32_t kRramColourQuery = 1025;
inline constexpr std::int32_t kRramClearQuery = 1026;
inline constexpr std::int32_t kRramSlowQuery = 1031;

// The stored "View" value.
struct RramViewSetting {
    std::uint32_t viewAddress = 0;
    std::uint32_t areaStart = 0;
    std::uint32_t areaStart2 = 0;
    std::uint32_t areaEnd = 0;
    int horizontal = 0;
    int characters = 1;
    std::uint32_t length = rram_length::kByte;
    std::uint32_t radix = rram_radix::kHex;
    int rowWidth = 92;
    int unitBytes = 1;
    int cellWidth = 4;
    bool operator==(const RramViewSetting&) const = default;
};
QEL_EXPORT std::string formatRramView(const RramViewSetting& setting);
// All eleven numbers and nothing after them, else none.
QEL_EXPORT std::optional<RramViewSetting> parseRramView(std::string_view text);
QEL_EXPORT std::string formatRramColours(const std::array<std::uint32_t, 6>& colours);
// All six numbers, else none.
QEL_EXPORT std::optional<std::array<std::uint32_t, 6>> parseRramColours(std::string_view text);

// One run of a row as drawn: its cells and the same bytes in the character
// column, in the colours of `attribute`. Columns count characters from the
// view's left edge before the horizontal scroll.
struct RramDrawRun {
    int row = 0;
    int firstUnit = 0;
    int units = 0;
    bool changed = false;
    std::uint8_t attribute = 0;
    int cellColumn = 0;
    std::string cells;
    int characterColumn = 0;  // -1 while the column is hidden
    std::string characters;
};
// A Shift-JIS character drawn over the character column from its first
// byte's column on.
struct RramDoubleByte {
    int row = 0;
    int column = 0;
    std::uint16_t shiftJis = 0;
    std::uint8_t attribute = 0;
};

class QEL_EXPORT RramMonitor {
public:
    RramMonitor(const CoreFunctions& core, CRramData& data);

    // What the window shows.
    std::uint32_t DataLength() const { return length_; }
    std::uint32_t Radix() const { return radix_; }
    std::uint32_t CharacterKind() const { return characterKind_; }
    bool CharacterColumn() const { return characters_; }
    int UnitBytes() const { return rramUnitBytes(length_); }
    int CellWidth() const { return rramCellWidth(length_, radix_); }
    int RowWidth() const { return rramRowWidth(length_, radix_, characters_); }
    int CharacterColumnStart() const;
    int Horizontal() const { return horizontal_; }
    // The address the view shows from, the area's start and last address.
    std::uint32_t ViewAddress() const { return viewAddress_; }
    std::uint32_t AreaStart() const { return areaStart_; }
    std::uint32_t AreaEnd() const { return areaEnd_; }
    std::uint32_t TopAddress() const { return top_; }
    int AddressDigits() const { return digits_; }
    int Rows() const { return rows_; }
    bool Japanese() const { return japanese_; }
    bool BigEndianTarget() const { return bigEndian_; }

    // The core's answer to a capability query, 0 without one.
    std::int32_t Service(std::int32_t query) const;
    // The text of a data-length item: 42203 and 42204 name the core's unit
    // of 2 and 4 bytes; empty when it has none (the item is then off).
    std::string LengthText(std::uint32_t id) const;

    struct CommandState {
        bool enabled = true;
        bool checked = false;
    };
    CommandState State(std::uint32_t id) const;
    // The commands that change only what is shown; true when the view must
    // lay out and redraw.
    bool Command(std::uint32_t id);

    // Settings as read from the profile; `starting` while the program starts
    // up (the core then takes the saved base).
    void ApplyView(const RramViewSetting& setting);
    RramViewSetting ViewSetting() const;
    // The saved base against the core's: while starting the core is told
    // the saved one (false: it refused; the core's is kept), else the
    // core's is taken.
    bool ReconcileArea(bool starting);

    // The rows that fit `lines` lines (the heading included), at most the
    // area; the view address moves back when they would pass the area.
    void SetClientLines(int lines);
    // `SetWindow` of the data with the shown rows.
    int ApplyWindow();

    // Vertical scrolling in rows of 16 bytes.
    int ScrollRange() const;
    int ScrollPosition() const;
    // Moves so that the first shown row is the area's row `row` (0 = area
    // start), kept inside; false when nothing moved.
    bool ScrollToRow(std::int64_t row);
    // Horizontal scrolling in characters, `visible` of them shown.
    int HorizontalRange(int visible) const { return std::max(0, RowWidth() - visible); }
    bool ScrollHorizontal(int position, int visible);

    // The address command's and the drop's move to an address: inside the
    // area the view goes there; outside a new base is proposed.
    struct AddressMove {
        enum class Kind { Move, OutOfRange, MapFailed, AskBase } kind = Kind::Move;
        std::uint32_t address = 0;  // rounded down to 16
        std::uint32_t base = 0;     // for AskBase
    };
    AddressMove PlanAddress(std::uint32_t address) const;
    // The area command: the address must be mapped and under the top; the
    // base then keeps the whole area under the top.
    AddressMove PlanArea(std::uint32_t address) const;
    // The question before an area change.
    std::string BaseQuestion(std::uint32_t base) const;
    // Shows the address with the rows kept inside the area; false when the
    // data refused it.
    bool MoveTo(std::uint32_t address);
    // Sets the core's area; false (nothing changed) when the core refused.
    bool SetArea(std::uint32_t base);
    // Another caller moved the area (1026): the view keeps its offset.
    void AreaMoved();

    // The runs of the shown rows; `changedOnly` leaves out the unchanged.
    std::vector<RramDrawRun> Runs(bool changedOnly) const;
    // The double-byte characters of the shown rows with SJIS or JIS chosen.
    std::vector<RramDoubleByte> DoubleBytes() const;
    // The address column's text of a row.
    std::string AddressText(std::uint32_t address) const;
    // The frame's title for the view address; none while it is the one
    // shown last or a program load runs.
    std::optional<std::string> Title(const std::string& windowTitle);
    // The bytes shown, from the view address on (0 outside the read range).
    std::vector<std::uint8_t> ShownBytes() const;

    void SetKanjiBigEndian(bool big) { kanjiBigEndian_ = big; }

private:
    std::uint32_t baseFor(std::uint32_t address, bool& mapFailed) const;
    void keepRowsInside();

    const CoreFunctions& core_;
    CRramData& data_;
    std::uint32_t length_ = rram_length::kByte;
    std::uint32_t radix_ = rram_radix::kHex;
    std::uint32_t characterKind_ = rram_command::kAscii;
    bool characters_ = true;
    int horizontal_ = 0;
    std::uint32_t viewAddress_ = 0;
    std::uint32_t areaStart_ = 0;
    std::uint32_t areaStart2_ = 0;
    std::uint32_t areaEnd_ = 0;
    std::uint32_t top_ = 0xFFFFFFFFu;
    int digits_ = 8;
    int rows_ = 0;
    bool bigEndian_ = false;
    bool kanjiBigEndian_ = true;
    bool japanese_ = false;
    std::optional<std::uint32_t> titleAddress_;
};

}  // namespace qel::host
