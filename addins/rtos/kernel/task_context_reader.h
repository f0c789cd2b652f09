// The registers the kernel saved for a task that is not running, found from
// the kernel's tables, read and written in target memory; and the listings
// of the "Context" dialog built from them.
#pragma once

#include "addins/rtos/kernel/kernel_info.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CVqbDoc;

namespace qel::rtos {

class TaskItem;

inline constexpr int kContextRegisters = 10;
inline constexpr int kRegisterPC = 8;
inline constexpr int kRegisterFLG = 9;
inline constexpr int kTaskNotFound = 20000;
inline constexpr int kContextNotFound = 20001;
inline constexpr int kValueOutOfRange = 800;

struct RegisterRange {
    std::uint32_t minimum;
    std::uint32_t maximum;
};

class TaskContextReader {
public:
    void Init(CVqbDoc* document, KernelInfo* info, TaskItem* tasks);

    bool IsTask(std::uint32_t task) const;
    // Not dormant and not the running task.
    bool HasContext(std::uint32_t task) const;
    bool IsSaved(std::uint32_t task, int reg) const;
    // Each needs IsTask, HasContext and IsSaved. A failed write is shown.
    bool ReadRegister(std::uint32_t task, int reg, std::uint32_t& value) const;
    bool WriteRegister(std::uint32_t task, int reg, std::uint32_t value) const;

    static const char* RegisterName(int reg);
    static RegisterRange RegisterRangeOf(int reg);

    // "Task ID  = ..." with status and priority, each line ending in "\n".
    std::string HeaderLines(std::uint32_t task) const;
    // The saved registers; a register whose read fails shows its dashed
    // form, and the first failure of a listing shows the core's error.
    std::string RegisterListing(std::uint32_t task) const;

    // The dialog's View and Set..: the listing for the task id text (a
    // number or an expression); `set` asks for a register and value with
    // the chooser, which gives none on Cancel.
    using Chooser = std::function<std::optional<std::pair<int, std::uint32_t>>(std::uint32_t task)>;
    std::string View(const std::string& taskText) const;
    std::string Set(const std::string& taskText, const Chooser& choose) const;

    // The registers the "Set Context Data" dialog offers for the task.
    std::vector<int> SettableRegisters(std::uint32_t task) const;
    // The dialog's OK: none, with the error shown, when the text does not
    // evaluate (radix 16) or the value is outside the register's range.
    std::optional<std::uint32_t> CheckValue(int reg, const std::string& valueText) const;

private:
    std::optional<std::uint32_t> registerAddress(std::uint32_t task, int reg) const;
    std::optional<std::uint32_t> taskOf(const std::string& taskText) const;

    CVqbDoc* document_ = nullptr;
    KernelInfo* info_ = nullptr;
    TaskItem* tasks_ = nullptr;
};

// The listing cut into the list box's lines: at each "\n", a final "\n"
// adding no empty line.
std::vector<std::string> listingLines(const std::string& listing);

}  // namespace qel::rtos
