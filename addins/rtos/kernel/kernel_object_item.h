// The row models of the kernel-state view: one per mode, each turning the
// snapshot of KernelInfo into rows and, per row, into the texts of the
// mode's columns. The base keeps the row range and scrolls it.
#pragma once

#include "addins/rtos/kernel/kernel_info.h"

#include <cstdint>
#include <string>
#include <vector>

class CVqbDoc;

namespace qel::rtos {

class TaskItem;
class TaskTip;

// The text that stands for a queue the rows could not follow.
inline constexpr const char* kCorruptData = "ER_KN_NG_DATA";
inline constexpr int kCorruptDataError = 20002;

// One task reference in a queue text, for the task tip.
struct WaitQueueEntry {
    WaitQueueEntry() = default;
    WaitQueueEntry(std::uint32_t task, std::uint32_t column, std::uint32_t object, std::uint32_t length)
        : taskId(task), startColumn(column), objectNumber(object), length(length) {}
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::uint32_t taskId = 0;
    std::uint32_t startColumn = 0;   // 1-based position in the cell text
    std::uint32_t objectNumber = 0;  // the row plus 1
    std::uint32_t length = 0;
};

class KernelObjectItem {
public:
    virtual ~KernelObjectItem() = default;

    void Init(CVqbDoc* document, KernelInfo* info);

    virtual void UpdateRows();
    void ResetFirstRow();
    void ResetLastRow();
    void SetTopRow(int row) { top_ = row; }
    int GetRowCount(int* out) const;
    int GetFirstRow(int* out) const;
    int GetLastRow(int* out) const;
    int GetTopRow(int* out) const;
    // Moves the top row by delta (positive: towards earlier rows) within the
    // rows, keeping the last row on the last whole line; the rows moved.
    int ScrollRows(int visibleRows, int delta);
    virtual int GetMaxWidth() const = 0;

    // The texts of row r, one per column in header order.
    virtual std::vector<std::string> RowTexts(int row) = 0;

    // The object the row shows (an index for the kinds with a row list).
    int objectOf(int row) const;

protected:
    bool valid() const { return info_ && info_->IsValid(); }
    // The number of rows when valid (the kinds with a list fill rows_).
    virtual int countRows() const = 0;
    virtual bool hasRowList() const { return false; }

    CVqbDoc* document_ = nullptr;
    KernelInfo* info_ = nullptr;
    int count_ = 0;
    int first_ = 0;
    int last_ = 0;
    int top_ = 0;
    std::vector<int> rows_;
};

// "%06XH" and the other fixed-width texts the rows use.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// A queue text: the tasks of a circular queue from its head through the
// links, each "id(name)" with its markers, cut at the width; one hot spot
// per entry. kCorruptData (and the snapshot marked corrupt) when an id lies
// outside the task table or the queue does not come back to its head
// within the task count.
struct QueueTextRule {
    const char* prefix = "";
    int timeoutCode = 0;  // the status code that adds "[tmo]"; 0 never
    bool markSuspended = true;
};
std::string queueText(KernelInfo& info, const TaskItem& tasks, TaskTip* tip, std::uint32_t head, KnTable links,
                      std::uint32_t objectNumber, const QueueTextRule& rule, int maxWidth);

// Appends an entry to a text cut at the width as queue texts are cut;
// false once the text is full (it then ends with " ...").
bool appendCut(std::string& text, const std::string& entry, int maxWidth);

}  // namespace qel::rtos
