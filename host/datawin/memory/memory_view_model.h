// The memory window without its window: one unit a line from a top address
// anywhere in the scroll area, the bytes of the lines shown, the register
// marks, following a pointer register, the scroll bar in units, the
// commands, the mouse selection by rows, the drag text and drops. The view
// draws the texts made here and asks the person; this class reads and
// writes the target and shows the errors.
#pragma once

#include "host/datawin/dump/dump_memory_cache.h"
#include "host/datawin/memaccess/dropped_address.h"
#include "host/datawin/memaccess/mem_access.h"
#include "host/datawin/memory/memory_view_settings.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/dialogs/dialog_errors.h"
#include "platform/window/target_turn.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel::host {

inline constexpr std::uint32_t kErrMemoryOutOfArea = 1200;
inline constexpr std::uint32_t kErrMemoryLengthDiffers = 1201;

class MemoryViewModel {
public:
    MemoryViewModel(const CoreFunctions& core, DialogErrors errors, bool kanjiHighFirst = true);

    // ---- state
    std::uint32_t top() const { return top_; }
    std::uint32_t areaStart() const { return areaStart_; }
    std::uint32_t areaEnd() const { return areaEnd_; }
    // Bytes of the area; 0 for the whole 4 GB space.
    std::uint64_t areaSize() const { return std::uint64_t{areaEnd_} - areaStart_ + 1; }
    std::uint32_t lengthCommand() const { return lengthCommand_; }
    std::uint32_t displayCommand() const { return displayCommand_; }
    int unit() const { return unit_; }
    int visibleLines() const { return visible_; }
    // Lines with bytes: at most the visible lines.
    int linesShown() const;
    std::uint32_t selectionStart() const { return selectionStart_; }
    std::uint32_t selectionEnd() const { return selectionEnd_; }
    void setSelection(std::uint32_t start, std::uint32_t end) {
        selectionStart_ = start;
        selectionEnd_ = end;
    }
    std::pair<std::uint32_t, std::uint32_t> orderedSelection() const;
    bool selected(std::uint32_t address) const;
    bool following() const { return following_; }
    int followRow() const { return followRow_; }
    void setFollow(bool following, int row);
    int registerRows() const { return registerRows_; }
    std::string registerName(int row) const;
    std::string registerMenuText(int row) const;
    bool stopped() const { return stopped_; }
    void setStopped(bool stopped) { stopped_ = stopped; }
    int cacheMode() const { return cacheMode_; }
    // The bytes held for the lines; visible lines x unit + 1 bytes.
    const std::vector<std::uint8_t>& data() const { return data_; }
    CMemAccess& access() { return access_; }
    const CoreFunctions& core() const { return core_; }
    const DialogErrors& errors() const { return errors_; }
    void setErrors(DialogErrors errors) { errors_ = std::move(errors); }
    void setExplicitEval(ExplicitEval eval) { explicitEval_ = eval; }

    // The values the dialogs are built with.
    int dialogType() const;  // 2 for a character display, else 1
    int radix() const;       // 10, 2 or 16
    int code() const;        // 1 ASCII, 2 SJIS, 3 JIS
    int IsJapanese() const;

    // ---- settings
    void LoadView(std::string_view text, int screenWidth);
    MemoryViewSettings viewSettings() const;
    bool settingsLoaded() const { return settingsLoaded_; }
    std::int32_t borderX() const { return borderX_; }
    void setBorderX(std::int32_t x) { borderX_ = x; }

    // ---- opening
    using Choice = ViewChoice;
    using AskAddress = AskViewAddress;
    // False when the person cancelled: no window.
    bool Open(bool ctrlDown, const AskAddress& ask);
    static void ForgetChosenAddress();

    // ---- reading, size and scrolling
    // Asked before every read of the target: false while target work is
    // under way, when the window keeps what it shows and reads later.
    void setReadGate(std::function<bool()> mayRead) { mayRead_ = std::move(mayRead); }
    // Reads the lines' bytes at the top; 1, or 0 with the error shown and
    // the old bytes kept. Put off by the gate, it keeps the old bytes where
    // they are still those of the lines shown and drops them elsewhere.
    int Read();
    // The registers, the lines and the followed register read again, as
    // after the target stopped.
    void ReadAgain();
    // One IN1_Get_all_reg; 1, or 0 when a register cannot be read.
    int ReadRegisters();
    // clientLines: client height / line height.
    void Resize(int clientLines);
    struct Bar {
        int maximum = 0;
        int position = 0;
    };
    Bar verticalBar() const;
    using Scroll = ViewScroll;
    // True when the bar was not empty and the lines were read; false, not
    // moved, while the gate puts reads off.
    bool ScrollVertical(Scroll how, int thumb = 0);

    // ---- commands
    // 0 with error 1200 set (or the read's) when it cannot go there.
    int GoToAddress(std::uint32_t address);
    // Moves to the register of the row; 0 with the error shown.
    int FollowRegister(int row);
    int SetScrollArea(std::uint32_t start, std::uint32_t end);
    bool SetDataLength(std::uint32_t command);
    bool SetDisplay(std::uint32_t command);
    bool CycleRadix();
    bool CycleLength();
    int Refresh();
    void ToggleCache();
    // "&Word" / "&Lword" from the target's unit table; empty without one.
    std::string unitName(int width) const;
    // Whether a command may run now (menus and tool bar).
    bool enabled(std::uint32_t command) const;
    bool checked(std::uint32_t command) const;
    int DebugMove(std::uint32_t start, std::uint32_t end, std::uint32_t destination) const;

    enum class Reaction { None, Repaint, Font };
    Reaction OnUpdate(long hint);

    // ---- texts
    std::string addressText(std::uint32_t address) const;
    // The unit of line i as shown, bytes for characters (Shift-JIS pairs
    // whole), with the register marks while stopped.
    std::string valueText(int line) const;
    std::string marks(std::uint32_t address) const;
    // The address of line i.
    std::uint32_t lineAddress(int line) const { return top_ + static_cast<std::uint32_t>(line * unit_); }

    // ---- selection (rows count from 1, the first data line)
    void BeginSelection(int row);
    bool ExtendSelection(int row);
    // The button goes up on the row; selecting tells a selection from a click.
    void ReleaseSelection(int row, bool selecting);
    void CollapseSelection();
    int clampRow(int row) const;

    // ---- drag and drop
    std::string DragText() const;
    bool DropRange(std::uint32_t start, std::uint32_t end, std::uint32_t destination);
    bool DropText(std::uint32_t destination, std::string_view bytes);
    bool EvaluateDroppedAddress(const std::string& text, std::uint32_t& address) const {
        return evaluateDroppedAddress(core_, explicitEval_, text, address);
    }

private:
    std::uint32_t firstUnitPosition() const;
    void lastPageAdjust();
    std::uint32_t bottomTop() const;
    void applyUnit();
    std::uint32_t unitValue(const std::uint8_t* bytes) const;
    bool bigEndianTarget() const;

    const CoreFunctions& core_;
    DialogErrors errors_;
    CMemAccess access_;
    // Reads the lines the way the dump window reads its byte window.
    DumpMemoryCache reader_;
    std::uint32_t highest_ = 0xFFFFFF;
    std::uint32_t top_ = 0;
    std::uint32_t areaStart_ = 0;
    std::uint32_t areaEnd_ = 0xFFFF;
    std::uint32_t lengthCommand_ = memory_command::kByte;
    std::uint32_t displayCommand_ = memory_command::kHex;
    int unit_ = 1;
    int visible_ = 1;
    std::vector<std::uint8_t> data_;
    std::uint32_t bytesHeld_ = 0;
    // Where the held bytes were read and in which unit.
    std::uint32_t heldTop_ = 0;
    int heldUnit_ = 1;
    std::function<bool()> mayRead_ = [] { return !win::targetTurnHeld(); };
    std::uint32_t selectionStart_ = 0;
    std::uint32_t selectionEnd_ = 0;
    int cacheMode_ = 0;
    bool kanjiHighFirst_ = true;
    bool stopped_ = true;
    bool settingsLoaded_ = false;
    bool following_ = false;
    int followRow_ = 0;
    int registerRows_ = 0;
    std::vector<std::uint32_t> registerValues_;
    bool registersRead_ = false;
    int addressDigits_ = 6;
    std::int32_t borderX_ = 0;
    std::array<std::int32_t, 4> feedback_{};
    ExplicitEval explicitEval_ = nullptr;
};

}  // namespace qel::host
