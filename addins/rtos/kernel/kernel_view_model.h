// Everything of the kernel-state view but its drawing: the kernel
// information and the nine row models it owns, the current mode, the
// columns and their geometry on the character grid, the status bars, the
// scroll positions, the commands' states, the reaction to target events and
// the settings. The Qt view draws what this model holds and forwards input.
#pragma once

#include "addins/rtos/kernel/kernel_info.h"
#include "addins/rtos/kernel/kernel_view_layout.h"
#include "addins/rtos/kernel/list_items.h"
#include "addins/rtos/kernel/queue_items.h"
#include "addins/rtos/kernel/system_status_texts.h"
#include "addins/rtos/kernel/task_item.h"
#include "addins/rtos/kernel/task_tip.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CVqbDoc;

namespace qel::rtos {

struct KernelViewColumn {
    int width = 0;  // characters
    int left = 0;
    int right = 0;
    int dragPosition = 0;
    int pixelWidth = 0;
};

struct ModeStatusBar {
    int hasBar = 0;
    int barKind = 0;
    int shown = 0;
};

// Which of the frame's three bars show, and their four texts.
struct BarChoice {
    bool run = false;
    bool alarm = false;
    bool priority = false;
    friend bool operator==(const BarChoice&, const BarChoice&) = default;
};
struct StatusTexts {
    std::string runTask;
    std::string remainHandler;
    std::string priorityRunTask;
    std::string priorityCount;
};

struct CommandState {
    bool enabled = false;
    bool checked = false;
};

// Scroll-bar codes as the view's scroll handling takes them.
enum ScrollCode : int { kLineUp, kLineDown, kPageUp, kPageDown, kThumb, kTop, kBottom };

// The key-value store the settings live in (the application's profile).
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::string read(const std::string& section, const std::string& key) = 0;
    virtual void write(const std::string& section, const std::string& key, const std::string& value) = 0;
};

class KernelViewModel {
public:
    explicit KernelViewModel(KernelTarget& target);
    KernelViewModel(const KernelViewModel&) = delete;
    KernelViewModel& operator=(const KernelViewModel&) = delete;

    // The initial update: the row models' links, the configuration, and a
    // snapshot when the target is stopped.
    void Initialize(CVqbDoc* document, bool targetStopped);
    // A target event; true when the view is to be repainted.
    bool OnUpdate(long hint);

    KernelInfo& Info() { return info_; }
    const KernelInfo& Info() const { return info_; }
    TaskItem& Tasks() { return task_; }
    TaskTip& Tip() { return tip_; }
    KernelObjectItem& Item(int mode);
    const KernelObjectItem& Item(int mode) const;

    int Mode() const { return mode_; }
    // A mode command; false when the mode is already current.
    bool SetMode(int mode);
    void ToggleStatusBar();
    CommandState State(std::uint32_t command) const;
    BarChoice Bars() const;
    StatusTexts Status() const;
    const ModeStatusBar& ModeBar(int mode) const { return bars_[static_cast<std::size_t>(mode)]; }

    // Rows as last refreshed: the texts of row index r of the current mode.
    int RowCount() const;
    const std::vector<std::string>* RowTexts(int row) const;
    // The hot spots of the rows shown from the top row on, for the tip.
    std::vector<WaitQueueEntry> HotSpotsShown() const;

    // Geometry on the character grid.
    void SetMetrics(int charWidth, int lineHeight);
    int CharWidth() const { return charWidth_; }
    int LineHeight() const { return lineHeight_; }
    int VisibleRows() const { return visibleRows_; }
    void CalcColumnPixelWidths();
    void LayoutColumns();
    void OnSize(int cx, int cy, bool starting);
    const KernelViewColumn& Column(int mode, int column) const;
    int ColumnCount(int mode) const { return kModes[static_cast<std::size_t>(mode)].columns; }
    int QueueColumn() const { return kModes[static_cast<std::size_t>(mode_)].queueColumn; }
    int HorizontalPosition() const;
    int TopRow() const;
    // The text origin of the queue column and the tip's layout origin.
    int QueueTextLeft() const;

    // Scroll bars: range maximum (0 removes the bar) and position.
    std::pair<int, int> VScrollBar() const;
    std::pair<int, int> HScrollBar() const;
    // The rows (characters) actually moved.
    int VScroll(ScrollCode code, int position);
    int HScroll(ScrollCode code, int position);

    // Column dragging in the header band.
    std::optional<int> HotColumn(int x, int y) const;
    bool BeginDrag(int x, int y);
    bool Dragging() const { return drag_.has_value(); }
    int DragPosition() const;
    void MoveDrag(int x);
    void EndDrag();

    // The task of a double-clicked line of the Task mode.
    std::optional<std::uint32_t> TaskAtLine(int y) const;
    void SetHighlight(std::optional<int> line) { highlight_ = line; }
    std::optional<int> Highlight() const { return highlight_; }

    void LoadSettings(SettingsStore& store, const std::string& section, const std::string& key);
    void SaveSettings(SettingsStore& store, const std::string& section, const std::string& key) const;

private:
    void AfterSnapshot();
    void Refresh();
    void Reset1003();
    KernelViewColumn& column(int mode, int c);
    int queueWidthChars() const;

    KernelInfo info_;
    SystemStatusTexts status_;
    TaskItem task_;
    ReadyQueueItem ready_;
    TimeoutQueueItem timeout_;
    EventFlagItem flag_;
    SemaphoreItem semaphore_;
    MailboxItem mailbox_;
    CyclicHandlerItem cyclic_;
    AlarmHandlerItem alarm_;
    MemoryPoolItem pool_;
    TaskTip tip_;
    int mode_ = kModeTask;
    std::array<KernelViewColumn, kViewColumns> columns_{};
    std::optional<int> drag_;
    std::array<ModeStatusBar, kViewModes> bars_{};
    std::array<int, 4> positions_{};
    std::optional<int> highlight_;
    int charWidth_ = 0;
    int lineHeight_ = 0;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    int visibleRows_ = 0;
    // Refreshed after every snapshot.
    std::array<std::vector<std::vector<std::string>>, kViewModes> rows_;
    std::array<std::vector<WaitQueueEntry>, kViewModes> spots_;
};

}  // namespace qel::rtos
