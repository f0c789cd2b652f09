// The C watch, global, file-local and local windows without their drawing:
// the four program-wide lists, what the windows of the family share (the
// open windows, the RAM monitor's switch, colours and sampling period, the
// cached program counter) and the operations on rows: adding, evaluating,
// expanding into bases, members, elements and pointees, collapsing,
// removing, sorting and assigning.
//
// Rows are evaluated only when a window asks for its visible ones, never
// while it paints: the core's busy wait runs the event loop.
#pragma once

#include "host/datawin/asmwatch/asm_watch_prompts.h"
#include "host/datawin/cwatch/cwatch_item.h"
#include "host/datawin/numbered_section.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/dialogs/dialog_errors.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CVType;

namespace qel::host {

inline constexpr std::size_t kCwatchExpressionLimit = 256;
inline constexpr int kErrorExpressionTooLong = 1801;
inline constexpr int kErrorCwatchSaveFailed = 1802;
inline constexpr int kErrorCannotCreateWindow = 201;
inline constexpr int kErrorNotFound = 402;
inline constexpr int kErrorNoSymbol = 6401;
inline constexpr int kErrorIllegalExpression = 6402;
inline constexpr int kErrorAssigned = 6403;
inline constexpr int kErrorIllegal = 6404;
inline constexpr int kErrorNotAnAddress = 6429;

// The element range of an array row, as the "Set Array Size" dialog
// returns it.
struct ArrayRange {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};
// Asks for the range: the dialog's message, start and end texts.
using ArrayRangePrompt =
    std::function<std::optional<ArrayRange>(const std::string& message, const std::string& start, const std::string& end)>;

class CwatchModel {
public:
    static constexpr std::int32_t kDefaultPeriod = 100;
    static constexpr std::int32_t kSlowPeriod = 1000;
    static constexpr std::int32_t kDefaultArraySize = 99;
    // The most rows one array expansion makes, and so the largest stored
    // "ARRAY_SIZE". Every element becomes a row evaluated on the target as
    // it is inserted, so the expansion is a target read per row: 4096
    // covers a 4 KB buffer and stays a matter of seconds even over a slow
    // serial link, while an array whose debugging information claims 2^31
    // elements would otherwise make as many rows and never finish.
    static constexpr std::int32_t kMostArrayRows = 4096;

    CwatchModel(const CoreFunctions& core, DialogErrors errors, std::function<std::uint32_t()> clock);
    CwatchModel(const CwatchModel&) = delete;
    CwatchModel& operator=(const CwatchModel&) = delete;

    const CoreFunctions& core() const { return core_; }
    const DialogErrors& errors() const { return errors_; }
    std::uint32_t now() const { return clock_ ? clock_() : 0; }
    void setClock(std::function<std::uint32_t()> clock) { clock_ = std::move(clock); }

    CwatchList& list(int kind) { return lists_.at(static_cast<std::size_t>(kind)); }
    const CwatchList& list(int kind) const { return lists_.at(static_cast<std::size_t>(kind)); }

    // Bit 1 << kind while a window of that kind is open.
    std::uint32_t openMask = 0;
    // Windows of each kind alive: a window opened again is made before the
    // one it replaces has gone, and they share the kind's rows.
    std::array<int, kCwatchKinds> openViews{};
    bool ramMonitorEnabled = false;
    AccessColours colours{0x000000, 0x00FF00, 0x000000, 0x0000FF, 0x000000, 0xFFFFFF};
    std::int32_t samplingPeriod = kDefaultPeriod;
    // [CWATCH] ARRAY_SIZE: arrays with fewer elements expand without asking;
    // larger ones ask which elements, and make at most kMostArrayRows rows.
    std::int32_t arraySize = kDefaultArraySize;
    std::uint32_t cachedPC = 0;

    // The text and background of a RAM-monitor access status.
    std::pair<std::uint32_t, std::uint32_t> statusColours(std::int32_t status) const;
    // The default sampling period of this target.
    std::int32_t defaultSamplingPeriod() const;
    std::int32_t addressDigits() const;
    std::string formatAddress(std::uint32_t address) const;

    // IN1_Get_PC into the cache.
    void updatePC();
    // Where expressions are evaluated: the chosen call frame, else the
    // cached program counter.
    std::uint32_t position() const;

    // A root row at the end of the kind's list. Refused (error 6402 set):
    // a text with "=", one that does not parse, and in the C watch one whose
    // evaluation fails with 6402 or 6403. Other kinds add unevaluated.
    bool AddItem(const std::string& text, int kind);
    // The C watch's row "*(text)"; its refusal shown. Something that
    // evaluates to neither a pointer nor an array (nor an address value) is
    // refused with 6429 and a line naming it as no pointer: its row could
    // only say that it does not evaluate.
    bool AddPointerItem(const std::string& text);
    void ClearList(int kind);
    // Assigns the value to the row's expression; 1009 raised when done.
    bool SetItemValue(const std::string& value, int index, int kind);
    // A row not in a list yet.
    bool EvaluateItem(CwatchItem& item);
    // A row of the kind's list: the answer goes to the row that holds its
    // expression once the reads are done, wherever events moved it, and
    // to none when they removed it.
    void EvaluateRow(int kind, int index);
    // Every visible non-base row from the top; the RAM-monitor copy only,
    // where a failure leaves a row as it was.
    void RefreshVisible(int kind, int visibleLines);
    void RefreshVisibleRam(int kind, int visibleLines);

    void RemoveItem(int kind, int index);
    // Removes the row's descendants; it becomes collapsed.
    void Collapse(int kind, int index);
    // A collapsed row's children: elements (asking for the range of a long
    // array; false on Cancel), the pointee, or base classes and members.
    bool Expand(int kind, int index, const ArrayRangePrompt& askRange);
    // Collapses every row and orders the roots by expression, case folded,
    // ties by byte value.
    void Sort(int kind);
    // 0 -> 1 -> 2 -> 0: hexadecimal, binary, decimal.
    static Radix nextRadix(Radix radix);
    void CycleListRadix(int kind);
    // The row's label as drawn, without its type part when types are hidden.
    static std::string displayedLabel(const CwatchItem& item, bool hideTypes);

    // The database's variables of a scope kind as unevaluated rows.
    void FillFromScope(int kind, eScope scope);

    // The C watch's entry points for other windows: opens the C watch (the
    // hook) when none is open, adds the text (or "*(text)") and tells every
    // window (hint 1202). 1 added, 0 not (the error shown).
    int AddCWatch(const std::string& text);
    int AddCWatchPointer(const std::string& text);
    // Opens the C watch window; true when one is open afterwards.
    void setOpenCwatch(std::function<bool()> open) { openCwatch_ = std::move(open); }
    // The document's broadcast of a hint to every view.
    void setBroadcast(std::function<void(std::int32_t)> broadcast) { broadcast_ = std::move(broadcast); }
    void broadcast(std::int32_t hint) const {
        if (broadcast_) broadcast_(hint);
    }
    bool cwatchOpen() const { return (openMask & 1u) != 0; }

    // The C watch's watch-point file: the root rows' expressions.
    void LoadWatchPoints(const std::string& file);
    void SaveWatchPoints(const std::string& file);
    // The loaded program's automatic file (empty, as without the hook: none).
    void setWatchPointPath(std::function<std::string()> path) { watchPointPath_ = std::move(path); }
    std::string watchPointPath() const;

    // Sets the core's current error, with a text for its "%s".
    void setError(int number, const std::string& text = {}) const;

private:
    // The answer's fields as the evaluation left them: printing may change
    // the record (an array's type becomes its element's).
    struct Evaluated {
        bool answered = false;
        std::int32_t answerKind = 0;
        const CVType* type = nullptr;
        bool assignable = false;
        std::string typeText;
        std::string value;
        std::int32_t status = 0;
    };
    static void noteAnswer(Evaluated& result, const ANSWER_tag* answer);
    std::optional<Evaluated> evaluate(const CwatchItem& item, bool ramOnly) const;
    // Where the row stands after its evaluation, -1 when it has gone.
    int readRow(int kind, int index, bool ramOnly);
    void refreshRows(int kind, int visibleLines, bool ramOnly);
    void apply(CwatchItem& item, const Evaluated& result, bool ramOnly);
    bool parse(const std::string& text, CwatchItem& item) const;
    int InsertChild(int kind, int after, const std::string& name, const std::string& expression, int level,
                    const CVType* type, bool baseClass);
    const CVType* typeOf(std::uint32_t id) const;
    const CVType* resolve(const CVType* type) const;
    int insertMembers(int kind, int after, const std::string& prefix, int level, const CVType* type, int depth);
    bool expandArray(int kind, int index, const ArrayRangePrompt& askRange);
    int addToCwatch(const std::string& text, bool pointer);
    // The text evaluates, here and now, to something a "*" cannot follow.
    bool evaluatesToNoPointer(const std::string& text) const;

    const CoreFunctions& core_;
    DialogErrors errors_;
    std::function<std::uint32_t()> clock_;
    std::function<bool()> openCwatch_;
    std::function<void(std::int32_t)> broadcast_;
    std::function<std::string()> watchPointPath_;
    std::array<CwatchList, kCwatchKinds> lists_;
    // What a file held that the window did not load, written back there
    // after the window's entries so that a save loses none of it.
    KeptFiles kept_;
    mutable std::vector<char> typeText_, valueText_, detailText_;
};

}  // namespace qel::host
