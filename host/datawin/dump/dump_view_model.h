// The dump window without its window: which stretch of memory it shows and
// how, its scroll area and scroll bars in lines of 16 bytes, its commands,
// the mouse selection, the drag text and what a drop does. The view turns
// pixels into characters and rows, draws the texts made here and asks the
// person; this class reads and writes the target and shows the errors.
#pragma once

#include "host/datawin/dump/dump_layout.h"
#include "host/datawin/dump/dump_memory_cache.h"
#include "host/datawin/dump/dump_view_settings.h"
#include "host/datawin/memaccess/dropped_address.h"
#include "host/datawin/memaccess/mem_access.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/dialogs/dialog_errors.h"
#include "platform/window/target_turn.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qel::host {

inline constexpr std::uint32_t kErrDumpOutOfArea = 1000;
inline constexpr std::uint32_t kErrDumpLengthDiffers = 1001;

class DumpViewModel {
public:
    DumpViewModel(const CoreFunctions& core, DialogErrors errors, bool kanjiHighFirst = true);

    // ---- state
    std::uint32_t top() const { return top_; }
    std::uint32_t areaStart() const { return areaStart_; }
    std::uint32_t areaEnd() const { return areaEnd_; }
    const DumpLayout& layout() const { return layout_; }
    std::uint32_t lengthCommand() const { return lengthCommand_; }
    std::uint32_t radixCommand() const { return radixCommand_; }
    std::uint32_t codeCommand() const { return codeCommand_; }
    int horizontal() const { return horizontal_; }
    int horizontalMaximum() const { return horizontalMaximum_; }
    int visibleLines() const { return visibleLines_; }
    // -1: nothing highlighted.
    std::int64_t highlighted() const { return highlighted_; }
    std::uint32_t selectionStart() const { return selectionStart_; }
    std::uint32_t selectionEnd() const { return selectionEnd_; }
    void setSelection(std::uint32_t start, std::uint32_t end) {
        selectionStart_ = start;
        selectionEnd_ = end;
    }
    // The selection as it is painted: always start <= end.
    std::pair<std::uint32_t, std::uint32_t> orderedSelection() const;
    bool selected(std::uint32_t address) const;
    DumpMemoryCache& window() { return window_; }
    const DumpMemoryCache& window() const { return window_; }
    CMemAccess& access() { return access_; }
    const CoreFunctions& core() const { return core_; }
    const DialogErrors& errors() const { return errors_; }
    void setErrors(DialogErrors errors) { errors_ = std::move(errors); }

    // 1 ASCII, 2 SJIS, 3 JIS.
    int Get_DispDxData_Code() const;
    int Get_DispDxData_Len() const { return layout_.unitSize; }
    int Get_DispDxData_Radix() const { return radixCommand_ == dump_command::kDec ? 10 : 16; }
    int IsJapanese() const;
    bool bigEndianTarget() const;

    // ---- settings
    // A non-empty text marks the settings as loaded even when it does not
    // parse.
    void LoadView(std::string_view text);
    std::string SaveView() const;
    bool settingsLoaded() const { return settingsLoaded_; }

    // ---- opening
    using Choice = ViewChoice;
    using AskAddress = AskViewAddress;
    // Decides the top address and the length; false when the person
    // cancelled and the window is not made. ctrlDown forgets the earlier
    // choice and the loaded settings.
    bool Open(bool ctrlDown, const AskAddress& ask);
    // The choice the next window starts with is shared by every dump window
    // of a run.
    static void ForgetChosenAddress();

    // ---- geometry and scrolling
    // Asked before the lines are read: false while target work is under
    // way, when the window keeps the bytes it holds (lines it does not hold
    // show no bytes) and reads later.
    void setReadGate(std::function<bool()> mayRead) { mayRead_ = std::move(mayRead); }
    // Whether the byte window holds the line.
    bool holds(std::uint32_t lineAddress) const {
        return lineAddress >= window_.base() && std::uint64_t{lineAddress} - window_.base() < window_.length();
    }
    // clientLines: client height / line height; columns: client width /
    // character width. 1, or 0 with the error shown.
    int Resize(int clientLines, int columns, bool atStartUp);
    struct Bar {
        int range = 0;
        int position = 0;
    };
    Bar verticalBar() const;
    using Scroll = ViewScroll;
    enum class Outcome { Unchanged, Changed, Failed };
    // thumb: the bar's position for Thumb. Unchanged while the gate puts
    // reads off.
    Outcome ScrollVertical(Scroll how, int thumb = 0);
    // The change in columns.
    int ScrollHorizontal(Scroll how, int thumb = 0);
    // Lines a data row shows below the title row.
    int linesBelowTitle(int clientLines) const { return clientLines > 1 ? clientLines - 1 : 0; }

    // ---- commands
    // 0 sets error 1000 (outside the scroll area) or leaves the read's.
    int ChangeViewAddress(std::uint32_t address);
    // 1, or 0 with the error shown.
    int SetScrollArea(std::uint32_t start, std::uint32_t end, int clientLines);
    // True when the length changed; a failed refill is shown.
    bool SetDataLength(std::uint32_t command);
    bool SetRadix(std::uint32_t command);
    bool SetCode(std::uint32_t command);
    // Length: Byte -> Word -> Lword (on a bus above 15 bits) -> Byte.
    bool CycleLength();
    bool ToggleRadix();
    // 1, or 0 with the error shown.
    int Refresh();
    void ToggleCache();
    // The memory changed or the target stopped: 1, or 0 with the error shown.
    int Refill();
    // The unit name of a width from the target's unit table ("&Word",
    // "&Lword"); empty when it has none.
    std::string unitName(int width) const;
    // 1 on success; the error is left for the caller.
    int DebugMove(std::uint32_t start, std::uint32_t end, std::uint32_t destination) const;

    // What the view does for an event.
    enum class Reaction { None, Repaint, Font };
    Reaction OnUpdate(long hint);

    // ---- texts
    std::string addressText(std::uint32_t address) const;
    // The unit at address from the byte window, in the target's byte order.
    std::uint32_t unitValue(std::uint32_t address) const;
    // " 1234 ": a unit's field with its two spaces.
    std::string unitField(std::uint32_t address) const;
    // The fields of a line's units, as drawn after the address column.
    std::string lineFields(std::uint32_t lineAddress) const;
    // A line's text column as bytes: printable bytes, '.' and, with SJIS or
    // JIS, legal Shift-JIS pairs (a pair may take the next line's first byte).
    std::string lineText(std::uint32_t lineAddress) const;
    // "0".."F" over each unit, the code's name after them.
    std::string codeTitle() const;

    // ---- selection
    // The unit offset in the line at a character column.
    int unitOffset(int column) const;
    // The address of a row (1 = first data line) and offset.
    std::uint32_t unitAddress(int row, int offset) const;
    void BeginSelection(std::uint32_t unitAddress);
    // Where the mouse is: above the first data row, below the client, or on
    // the row and column. True when the end moved.
    enum class Place { Above, Below, Inside };
    bool ExtendSelection(Place place, int row, int column);
    // Orders the selection and clips it to the scroll area.
    void EndSelection();
    // A click without a drag selects the unit that ends at `end`.
    void SelectUnitEndingAt(std::uint32_t end);
    // Escape: only the last unit stays selected.
    void CollapseSelection();

    // ---- drag and drop
    // "001000: 1234 5678" lines of 16 bytes from the selection's start.
    std::string DragText() const;
    // A dropped range after the person agreed; true when memory moved.
    bool DropRange(std::uint32_t start, std::uint32_t end, std::uint32_t destination);
    // Dropped bytes written at destination; true when written.
    bool DropText(std::uint32_t destination, std::string_view bytes);
    // A text dropped on the address column, read as C first: "&(text)",
    // then the text itself. False with the error left.
    bool EvaluateDroppedAddress(const std::string& text, std::uint32_t& address) const;
    using ExplicitEval = qel::host::ExplicitEval;
    void setExplicitEval(ExplicitEval eval) { explicitEval_ = eval; }

private:
    void applyLayout();
    void fitTopToArea();
    bool readUnit(std::uint32_t address, std::uint32_t& value) const;
    std::uint8_t byteAt(std::uint32_t address) const { return window_.GetByte(address); }

    const CoreFunctions& core_;
    DialogErrors errors_;
    CMemAccess access_;
    DumpMemoryCache window_;
    DumpLayout layout_;
    std::uint32_t lengthCommand_ = dump_command::kByte;
    std::uint32_t radixCommand_ = dump_command::kHex;
    std::uint32_t codeCommand_ = dump_command::kAscii;
    std::uint32_t top_ = 0;
    std::uint32_t areaStart_ = 0;
    std::uint32_t areaEnd_ = 0xFFFF;
    std::int64_t highlighted_ = -1;
    std::uint32_t selectionStart_ = 0;
    std::uint32_t selectionEnd_ = 0;
    int horizontal_ = 0;
    int horizontalMaximum_ = 0;
    int columns_ = 0;
    int visibleLines_ = 0;
    int addressDigits_ = 6;
    bool kanjiHighFirst_ = true;
    bool settingsLoaded_ = false;
    std::optional<DumpViewSettings> loaded_;
    ExplicitEval explicitEval_ = nullptr;
    std::function<bool()> mayRead_ = [] { return !win::targetTurnHeld(); };
};

}  // namespace qel::host
