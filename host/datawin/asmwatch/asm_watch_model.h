// The ASM watch window without its drawing: up to 200 memory and bit watch
// points and the empty row after them where new entries go, the cursor and
// scrolling, the columns, the RAM-monitor colours and sampling, the window's
// commands and what each target event means for it.
//
// Values are read only for visible rows, and always before the window is
// told to repaint, never while it paints: the core's busy wait runs the
// event loop, and a paint must not start inside a target read.
#pragma once

#include "host/datawin/asmwatch/asm_watch_prompts.h"
#include "host/datawin/asmwatch/watch_point.h"
#include "host/datawin/asmwatch/watch_target.h"
#include "host/datawin/numbered_section.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/dialogs/dialog_errors.h"
#include "platform/window/target_turn.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qel::host {

// The commands of the window's "&Option" menu.
namespace asm_watch_command {
inline constexpr std::uint32_t kFont = 42000;
inline constexpr std::uint32_t kAdd = 42400;
inline constexpr std::uint32_t kBitAdd = 42401;
inline constexpr std::uint32_t kSet = 42402;
inline constexpr std::uint32_t kDelete = 42403;
inline constexpr std::uint32_t kDeleteAll = 42404;
inline constexpr std::uint32_t kRefresh = 42211;
inline constexpr std::uint32_t kRadixToggle = 42105;
inline constexpr std::uint32_t kBin = 42207;
inline constexpr std::uint32_t kDec = 42205;
inline constexpr std::uint32_t kHex = 42206;
inline constexpr std::uint32_t kAddressArea = 42011;
inline constexpr std::uint32_t kSizeArea = 42405;
inline constexpr std::uint32_t kRamMonitorArea = 42302;
inline constexpr std::uint32_t kColour = 42407;
inline constexpr std::uint32_t kSampling = 42406;
inline constexpr std::uint32_t kClear = 42300;
inline constexpr std::uint32_t kSave = 42408;
inline constexpr std::uint32_t kLoad = 42409;
}  // namespace asm_watch_command

// What the window should repaint; each may be left empty.
struct AsmWatchRepaints {
    // The rows below the header.
    std::function<void()> rows;
    // Header and rows, after a change of the columns or the font.
    std::function<void()> everything;
    // Only these rows' Data cells, in the access colours.
    std::function<void(const std::vector<int>& rows)> dataCells;
    // The scroll ranges changed.
    std::function<void()> ranges;
};

class AsmWatchModel {
public:
    static constexpr int kMaxEntries = 200;
    static constexpr std::int32_t kDefaultPeriod = 100;
    static constexpr std::int32_t kSlowPeriod = 1000;

    AsmWatchModel(const CoreFunctions& core, AsmWatchPrompts& prompts, DialogErrors errors,
                  std::function<std::uint32_t()> clock);

    void setRepaints(AsmWatchRepaints repaints) { repaints_ = std::move(repaints); }
    // The error module's display of the current error; its kind.
    void setCurrentErrorDisplay(std::function<std::int32_t()> show) { showCurrentKind_ = std::move(show); }
    // Asked before the target is read: false while target work is under
    // way, when the rows keep what they show and are read later.
    void setReadGate(std::function<bool()> mayRead) { mayRead_ = std::move(mayRead); }
    // The addresses evaluated and the rows shown read again.
    void ReadAgain();

    // Rows: the entries, then the empty row.
    int entryCount() const { return static_cast<int>(rows_.size()); }
    int rowCount() const { return entryCount() + 1; }
    const AsmWatchRow& row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }
    bool isEntry(int index) const { return index >= 0 && index < entryCount(); }
    int cursorRow() const { return cursor_; }
    int topRow() const { return top_; }
    int visibleRows() const { return visible_; }

    // Inserting at the cursor row, which then holds the new entry; the
    // 201st entry is refused with error 1600.
    bool InsertMemWatch(const std::string& expression, WatchSizeCode size, WatchRadix radix);
    bool InsertBitWatch(std::int32_t form, const std::string& symbol, const std::string& bitText,
                        const std::string& addressText, WatchSizeCode size);
    void DeleteEntry();
    void DeleteAll();
    void SetEntryValue();
    void setRadix(WatchRadix radix);
    void toggleRadix();
    // A double click on a row's Radix cell.
    void cycleRadixAt(int row);
    void Refresh();
    // The source window's "Add ASM Watch" and "BitAdd ASM Watch": the add
    // dialogs preset with the text, the entry inserted at the cursor row.
    void AddAsmWatch(const std::string& text);
    void AddBitAsmWatch(const std::string& text);

    bool enabled(std::uint32_t command) const;
    bool checked(std::uint32_t command) const;
    // Runs a command of the window; false for one it does not have.
    bool run(std::uint32_t command);

    // A target event (the document's hint).
    void OnUpdate(std::int32_t code);

    // The watch-point files.
    void SaveWatchPoints(const std::string& file);
    void LoadWatchPoints(const std::string& file);
    // The automatic file of the loaded program (empty: none).
    void setAutomaticFile(std::function<std::string()> file) { automaticFile_ = std::move(file); }
    std::string GetWatchPointPath() const { return automaticFile_ ? automaticFile_() : std::string(); }
    // What the window does when it opens and closes: its automatic file.
    void loadAutomaticFile();
    void saveAutomaticFile();

    // Columns.
    struct Layout {
        bool addressShown = true;
        bool sizeShown = true;
        int expressionWidth = 16;  // characters
    };
    const Layout& layout() const { return layout_; }
    void setLayout(const Layout& layout);
    int addressWidth() const;  // characters of the Addr:Bit column
    int addressDigits() const { return addressDigits_; }
    // The widest value text; the Data column scrolls within it.
    int dataWidth() const { return dataWidth_; }
    int dataOffset() const { return dataOffset_; }

    // RAM monitor.
    bool ramMonitorAvailable() const { return monitorAvailable_; }
    const AccessColours& colours() const { return colours_; }
    void setColours(const AccessColours& colours) { colours_ = colours; }
    std::int32_t samplingPeriod() const { return period_; }
    void setSamplingPeriod(std::int32_t milliseconds) { period_ = milliseconds; }
    std::int32_t defaultSamplingPeriod() const { return defaultPeriod_; }
    // A tick of the running target (event 1204).
    void sampleTick();
    // The next sample is a whole period from now (the clock changed).
    void restartSampling() { lastSample_ = clock_ ? clock_() : 0; }
    // The text and background colours a row's Data text is drawn in: the
    // access colours while it came from the monitor, else none.
    struct CellColours {
        std::uint32_t text = 0;
        std::uint32_t background = 0;
    };
    std::optional<CellColours> dataColours(int row) const;

    // Moving around (the window's keys, mouse and scroll bars).
    void setVisibleRows(int rows);
    void setDataColumnChars(int characters);
    enum class Key { Return, PageUp, PageDown, End, Home, Up, Down, Delete };
    void key(Key key);
    enum class Scroll { LineUp, LineDown, PageUp, PageDown, Top, Bottom, Thumb };
    void scrollVertical(Scroll how, int thumb = 0);
    void scrollHorizontal(Scroll how, int thumb = 0);
    // The highest top row the vertical range allows; the data offset's.
    int verticalRange() const;
    int horizontalRange() const;
    // A press on the visible row `index` (0 the first row below the header).
    void pressRow(int index);

    // Dragging: the row pressed and what it offers.
    struct DragOffer {
        enum class Kind { None, Address, Text } kind = Kind::None;
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        std::string text;
    };
    // The press in the Addr:Bit cell (address) or the Expression cell.
    DragOffer startDrag(int row, bool inAddressCell);
    // A move of the dragged entry within the window ended: the source row
    // goes, the copy at the drop row stays.
    void finishMoveWithin(int sourceRow);
    // Drops at a row: the dragged entry from this window, an address range
    // (record kind with bit 0 set: a range), or text (Shift: a bit entry).
    bool dropMove(int row);
    bool dropAddress(int row, std::uint32_t kind, std::uint32_t start, std::uint32_t end);
    void dropText(int row, const std::string& text, bool shift);
    // The row the drop feedback stands on for a visible row index.
    int dropRowLimit() const { return entryCount() - top_; }

private:
    bool full() const { return entryCount() >= kMaxEntries; }
    bool cursorOnEntry() const { return isEntry(cursor_); }
    bool cursorOnValidEntry() const { return cursorOnEntry() && rows_[std::size_t(cursor_)].value.addressValid; }
    bool cursorOnValidMemoryEntry() const;
    bool insert(const AsmWatchPoint& point);
    void EvalMemAddress(AsmWatchRow& row);
    void EvalBitAddress(AsmWatchRow& row);
    void evaluate(AsmWatchRow& row);
    void refreshEntry(AsmWatchRow& row);
    // Runs the reads on a copy of the entry, given back to it when it is
    // still the same entry in the same place; false when the reads failed or
    // it is not.
    bool readEntry(int index, const std::function<bool(AsmWatchRow&)>& read);
    bool ReadFromMonitor(AsmWatchRow& row);
    void formatValue(AsmWatchRow& row);
    void EvalVisibleInvalid();
    void EvalAllAddresses();
    void MarkAllStale();
    void readMonitorArea();
    void readVisibleStale();
    // Reads the visible stale rows, then asks for the repaint.
    void repaintRows();
    void repaintEverything();
    void rangesChanged();
    void clampView();
    void lineUp();
    void lineDown();
    void pageUp();
    void pageDown();
    void toBottom();
    void toTop();
    void askRamMonitorArea();
    int showCurrentError() const;

    WatchTarget target_;
    AsmWatchPrompts& prompts_;
    DialogErrors errors_;
    std::function<std::uint32_t()> clock_;
    std::function<std::int32_t()> showCurrentKind_;
    std::function<std::string()> automaticFile_;
    AsmWatchRepaints repaints_;
    std::function<bool()> mayRead_ = [] { return !win::targetTurnHeld(); };

    std::vector<AsmWatchRow> rows_;
    int top_ = 0;
    int cursor_ = 0;
    int visible_ = 0;
    int dataChars_ = 0;
    Layout layout_;
    int addressDigits_ = 6;
    int dataWidth_ = 19;
    int dataOffset_ = 0;

    bool monitorAvailable_ = false;
    WatchTarget::MonitorArea area_;
    AccessColours colours_{0x000000, 0x00FF00, 0x000000, 0x0000FF, 0x000000, 0xFFFFFF};
    std::int32_t defaultPeriod_ = kDefaultPeriod;
    std::int32_t period_ = kDefaultPeriod;
    std::uint32_t lastSample_ = 0;

    AsmWatchRow dragCopy_;
    // What a file held that the window did not load, written back there
    // after the window's entries so that a save loses none of it.
    KeptFiles kept_;
};

}  // namespace qel::host
