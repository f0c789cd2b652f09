/*
 * Turns task data into the cell texts of the list. Init builds the two printf patterns and calls
 * Reload, which takes the row count; the text methods then ask the kernel or the pause state on
 * each call. Each returns a reference to a member that its next call overwrites, so a caller
 * keeping a text must copy it.
 */
#include "addins/rtos/taskpause/task_pause_list.h"

#include "addins/rtos/library/rtos_library.h"

#include <array>
#include <cstdio>

namespace qel::rtos {
namespace {

constexpr std::int32_t kDisplayDigitsQuery = 297;
constexpr int kIdWidth = 3;
constexpr int kDefaultAddressDigits = 6;

// The arguments must match the pattern's conversions, since nothing checks a run-time pattern.
// Results are cut at 255 characters.
template <typename... Args>
std::string formatPattern(const std::string& pattern, Args... args) {
    std::array<char, 256> text{};
    std::snprintf(text.data(), text.size(), pattern.c_str(), args...);
    return text.data();
}

}  // namespace

void TaskPauseList::Init(CVqbDoc* document, TaskPauseKernel* kernel, TaskPauseState* state) {
    document_ = document;
    kernel_ = kernel;
    state_ = state;
    int digits = rtosLibrary().bound() ? rtosCore().IN1_Get_mcu_info(kDisplayDigitsQuery) : 0;
    // The digit count comes from the target's description: keep it sane.
    if (digits < 1 || digits > 8) digits = kDefaultAddressDigits;
    idFormat_ = formatPattern("%%%dd", kIdWidth);
    // A pattern that makes a pattern: 6 digits give "[Pause] PC=%06XH", which shows 0x1234 as
    // "[Pause] PC=001234H".
    pauseFormat_ = formatPattern("[Pause] PC=%%0%dXH", digits);
    Reload();
}

void TaskPauseList::Reload() {
    if (!kernel_ || !kernel_->IsReady()) return;
    rows_ = static_cast<int>(kernel_->GetTaskCount());
    first_ = 0;
    // 0 for an empty list as well as for a single row; rowCount() tells them apart.
    last_ = rows_ > 0 ? rows_ - 1 : 0;
}

const std::string& TaskPauseList::IdText(int row) {
    id_ = formatPattern(idFormat_, row + 1);
    return id_;
}

const std::string& TaskPauseList::NameText(int row) {
    std::uint32_t entry = 0;
    std::string label;
    if (kernel_) kernel_->GetTaskEntry(row + 1, entry);
    name_ = TaskPauseKernel::FindLabelByValue(entry, label) ? "(" + label + ")" : "(--------)";
    return name_;
}

const std::string& TaskPauseList::PauseText(int row) {
    const int id = row + 1;
    pause_ = state_ && state_->IsPaused(id) ? formatPattern(pauseFormat_, state_->GetPC(id)) : std::string();
    return pause_;
}

const std::string& TaskPauseList::Caption(int selected) {
    // Goes through NameText and so replaces the text that method returned before.
    caption_ = selected >= 1 ? "[" + std::to_string(selected) + "] " + NameText(selected - 1) : "nothing...";
    return caption_;
}

}  // namespace qel::rtos
