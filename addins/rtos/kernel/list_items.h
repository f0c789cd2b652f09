// The rows without waiting tasks: cyclic handlers, alarm handlers and
// memory pools.
#pragma once

#include "addins/rtos/kernel/kernel_object_item.h"

namespace qel::rtos {

class CyclicHandlerItem : public KernelObjectItem {
public:
    int GetMaxWidth() const override { return 8; }
    std::vector<std::string> RowTexts(int row) override;

protected:
    int countRows() const override { return static_cast<int>(info_->count(KnCount::Cyclics)); }
};

// The alarm handlers still to run: the last of the table's positions, the
// id column at its position, the other columns at the mirrored one.
class AlarmHandlerItem : public KernelObjectItem {
public:
    void UpdateRows() override;
    int GetMaxWidth() const override { return 22; }
    std::vector<std::string> RowTexts(int row) override;

protected:
    int countRows() const override { return static_cast<int>(rows_.size()); }
    bool hasRowList() const override { return true; }
};

class MemoryPoolItem : public KernelObjectItem {
public:
    int GetMaxWidth() const override { return 25; }
    std::vector<std::string> RowTexts(int row) override;

    // "%3d (map)" of a fixed-size pool.
    std::string GetFreeBlocks(int row) const;

protected:
    int countRows() const override;

private:
    std::string heapFreeBlocks(int heapClass) const;
};

// The label text of a code address: "(name)" or "(--------)".
std::string labelText(KernelInfo& info, std::uint32_t address);

}  // namespace qel::rtos
