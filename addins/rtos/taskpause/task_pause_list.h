// The rows of the task-pause list: one a task (row r shows task r + 1),
// the texts of its cells and the caption of the selected-task bar.
#pragma once

#include "addins/rtos/taskpause/task_pause_kernel.h"
#include "addins/rtos/taskpause/task_pause_state.h"

#include <string>

namespace qel::rtos {

class TaskPauseList {
public:
    // Builds the two formats: the identifier 3 wide, the program counter
    // with the target's address digits.
    void Init(CVqbDoc* document, TaskPauseKernel* kernel, TaskPauseState* state);
    // Takes the row count from the kernel, while it is ready.
    void Reload();

    int rowCount() const { return rows_; }
    int firstRow() const { return first_; }
    int lastRow() const { return last_; }
    int topRow() const { return top_; }
    void setTopRow(int row) { top_ = row; }

    const std::string& IdText(int row);
    const std::string& NameText(int row);
    const std::string& PauseText(int row);
    // "[id] (name)" of the selected task, "nothing..." without one.
    const std::string& Caption(int selected);

    const std::string& idFormat() const { return idFormat_; }
    const std::string& pauseFormat() const { return pauseFormat_; }

private:
    CVqbDoc* document_ = nullptr;
    TaskPauseKernel* kernel_ = nullptr;
    TaskPauseState* state_ = nullptr;
    int rows_ = 0;
    int first_ = 0;
    int last_ = 0;
    int top_ = 0;
    std::string id_, name_, pause_, caption_;
    std::string idFormat_, pauseFormat_;
};

}  // namespace qel::rtos
