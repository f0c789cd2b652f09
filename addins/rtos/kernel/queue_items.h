// The rows whose texts list waiting tasks: ready queue, timeout queue,
// event flags, semaphores and mailboxes.
#pragma once

#include "addins/rtos/kernel/kernel_object_item.h"

namespace qel::rtos {

class QueueItem : public KernelObjectItem {
public:
    void Init(CVqbDoc* document, KernelInfo* info, TaskItem* tasks, TaskTip* tip);

protected:
    TaskItem* tasks_ = nullptr;
    TaskTip* tip_ = nullptr;
};

class ReadyQueueItem : public QueueItem {
public:
    void UpdateRows() override;
    int GetMaxWidth() const override { return 2048; }
    std::vector<std::string> RowTexts(int row) override;

protected:
    int countRows() const override { return static_cast<int>(rows_.size()); }
    bool hasRowList() const override { return true; }
};

class TimeoutQueueItem : public QueueItem {
public:
    // Also writes each queued task's remaining time into KernelInfo; a queue
    // that leaves the task table or does not end marks the snapshot corrupt.
    void UpdateRows() override;
    int GetMaxWidth() const override { return 271; }
    std::vector<std::string> RowTexts(int row) override;

protected:
    int countRows() const override { return static_cast<int>(rows_.size()); }
    bool hasRowList() const override { return true; }
};

class EventFlagItem : public QueueItem {
public:
    int GetMaxWidth() const override { return 2048; }
    std::vector<std::string> RowTexts(int row) override;

protected:
    int countRows() const override { return static_cast<int>(info_->count(KnCount::Flags)); }
};

class SemaphoreItem : public QueueItem {
public:
    int GetMaxWidth() const override { return 2048; }
    std::vector<std::string> RowTexts(int row) override;

protected:
    int countRows() const override { return static_cast<int>(info_->count(KnCount::Semaphores)); }
};

class MailboxItem : public QueueItem {
public:
    int GetMaxWidth() const override { return 2048; }
    std::vector<std::string> RowTexts(int row) override;

protected:
    int countRows() const override { return static_cast<int>(info_->count(KnCount::Mailboxes)); }

private:
    std::string messageList(std::size_t mailbox);
};

}  // namespace qel::rtos
