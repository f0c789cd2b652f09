// The tip over task references in the queue columns: the hot spots the
// rows leave while their texts are built, laid out on the character grid
// after painting, and the lines shown for the task under the pointer.
#pragma once

#include "addins/rtos/kernel/kernel_object_item.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel::rtos {

// The popup the tip shows; the view supplies it.
class TipWindow {
public:
    virtual ~TipWindow() = default;
    // Shows (or moves) the popup for the view point with the lines.
    virtual bool show(int x, std::int32_t y, const std::vector<std::string>& lines, std::uint32_t colour) = 0;
    virtual void hide() = 0;
    virtual bool shown() const = 0;
};

inline constexpr std::uint32_t kTipColour = 0xC080FF;  // RGB(255, 128, 192) as 0x00BBGGRR

class TaskTip {
public:
    void Init(CVqbDoc* document, KernelInfo* info, TaskItem* tasks);

    void AddHotSpot(const WaitQueueEntry& entry) { spots_.push_back(entry); }
    void ClearHotSpots() { spots_.clear(); }
    int GetHotSpotCount() const { return static_cast<int>(spots_.size()); }
    const std::vector<WaitQueueEntry>& HotSpots() const { return spots_; }
    void SetHotSpots(std::vector<WaitQueueEntry> spots) { spots_ = std::move(spots); }

    void LayoutHotSpots(int textLeft, int topRow, int charWidth, int lineHeight);
    // The task of the first hot spot holding the point.
    std::optional<std::uint32_t> HitTest(int x, int y) const;
    std::vector<std::string> BuildLines(std::uint32_t task) const;
    // Shows the tip for the task under the point inside the column, else
    // hides it. True while a tip is shown.
    bool OnMouseMove(TipWindow& window, int x, int y, int columnLeft, int columnRight);

private:
    CVqbDoc* document_ = nullptr;
    KernelInfo* info_ = nullptr;
    TaskItem* tasks_ = nullptr;
    std::vector<WaitQueueEntry> spots_;
};

}  // namespace qel::rtos
