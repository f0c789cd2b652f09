/*
 * Finds a task's saved registers on its stack, using the saved stack pointer and a two-byte
 * descriptor from the kernel's tables. Reads and writes both go through registerAddress, which
 * refuses a task or register that has no saved slot. View and Set turn the typed text into a task
 * number, then build the listing from the header and, where a context exists, the registers. Task
 * numbers count from 1 and table entries from 0, hence the repeated subtraction. Init must run
 * before the non-static methods.
 */
#include "addins/rtos/kernel/task_context_reader.h"

#include "addins/rtos/kernel/task_item.h"

namespace qel::rtos {
namespace {

// The width is the slot's size in bytes on the task's stack, which can exceed the register's own
// size: a 24-bit address register fills four bytes.
struct RegisterInfo {
    const char* name;
    std::uint32_t width;
    std::uint32_t mask;  // applied to what is read and written
    RegisterRange range;
};

// Indexed by register number, so the order must match the bits of the descriptor's first byte for
// entries 0 to 7, and kRegisterPC and kRegisterFLG for the last two. The FLG range is wider than
// its mask: an entered FFFF passes the range check and is written as 70FF.
constexpr RegisterInfo kRegisters[kContextRegisters] = {
    {"R0", 2, 0xFFFF, {0, 0xFFFF}},     {"R1", 2, 0xFFFF, {0, 0xFFFF}},     {"R2", 2, 0xFFFF, {0, 0xFFFF}},
    {"R3", 2, 0xFFFF, {0, 0xFFFF}},     {"A0", 4, 0xFFFFFF, {0, 0xFFFFFF}}, {"A1", 4, 0xFFFFFF, {0, 0xFFFFFF}},
    {"SB", 4, 0xFFFFFF, {0, 0xFFFFFF}}, {"FB", 4, 0xFFFFFF, {0, 0xFFFFFF}}, {"PC", 4, 0xFFFFFF, {0, 0xFFFFFF}},
    {"FLG", 2, 0x70FF, {0, 0xFFFF}},
};

}  // namespace

void TaskContextReader::Init(CVqbDoc* document, KernelInfo* info, TaskItem* tasks) {
    document_ = document;
    info_ = info;
    tasks_ = tasks;
}

bool TaskContextReader::IsTask(std::uint32_t task) const {
    return task >= 1 && task <= info_->count(KnCount::Tasks);
}

// Status code 2 is the dormant state. The task number itself is not checked here, so callers test
// IsTask first.
bool TaskContextReader::HasContext(std::uint32_t task) const {
    return tasks_->GetStatusCode(task) != 2 && task != info_->value(KnTable::RUNtsk, 0);
}

// PC and FLG count as saved without a look at the task. The other registers follow the
// descriptor's bit mask: 0x05 means that R0 and R2 were saved.
bool TaskContextReader::IsSaved(std::uint32_t task, int reg) const {
    if (reg == kRegisterPC || reg == kRegisterFLG) return true;
    if (reg < 0 || reg > 7 || !IsTask(task)) return false;
    const std::uint8_t* descriptor = info_->entryBytes(KnTable::D_TCB_CTX, task - 1);
    return ((descriptor[0] >> reg) & 1) != 0;
}

// Saved registers lie packed upwards from the stack pointer in number order, with no gap for those
// left out. With mask 0x15 (R0, R2, A0), A0 is at sp + 4, after two slots of two bytes. PC is
// placed by the descriptor's second byte, and FLG follows its four-byte slot.
std::optional<std::uint32_t> TaskContextReader::registerAddress(std::uint32_t task, int reg) const {
    if (!IsTask(task) || !HasContext(task) || !IsSaved(task, reg) || reg < 0 || reg >= kContextRegisters) {
        return std::nullopt;
    }
    const std::uint32_t sp = info_->value(KnTable::TCB_sp, task - 1);
    const std::uint8_t* descriptor = info_->entryBytes(KnTable::D_TCB_CTX, task - 1);
    const std::uint32_t pcOffset = descriptor[1];
    if (reg == kRegisterPC) return sp + pcOffset;
    if (reg == kRegisterFLG) return sp + pcOffset + 4;
    std::uint32_t address = sp;
    for (int r = 0; r < reg; ++r) {
        if ((descriptor[0] >> r) & 1) address += kRegisters[r].width;
    }
    return address;
}

bool TaskContextReader::ReadRegister(std::uint32_t task, int reg, std::uint32_t& value) const {
    const auto address = registerAddress(task, reg);
    std::uint32_t read = 0;
    // The address is tested first, so a register number outside the table is never used as an
    // index. A failed read stays silent here and leaves value untouched; RegisterListing shows the
    // error.
    if (!address || !info_->target().readValue(*address, kRegisters[reg].width, read)) return false;
    value = read & kRegisters[reg].mask;
    return true;
}

bool TaskContextReader::WriteRegister(std::uint32_t task, int reg, std::uint32_t value) const {
    const auto address = registerAddress(task, reg);
    if (!address) return false;
    // The value is cut to the mask without a range check or message; CheckValue does the range
    // check for the dialog.
    if (!info_->target().writeValue(*address, kRegisters[reg].width, value & kRegisters[reg].mask)) {
        info_->target().showCurrentError();
        return false;
    }
    return true;
}

const char* TaskContextReader::RegisterName(int reg) {
    return reg >= 0 && reg < kContextRegisters ? kRegisters[reg].name : "";
}

// An unknown register gets the range 0 to 0, so only zero would pass CheckValue for it.
RegisterRange TaskContextReader::RegisterRangeOf(int reg) {
    return reg >= 0 && reg < kContextRegisters ? kRegisters[reg].range : RegisterRange{0, 0};
}

std::string TaskContextReader::HeaderLines(std::uint32_t task) const {
    const int row = static_cast<int>(task) - 1;
    const std::string name = tasks_->GetName(row);
    // The length includes the parentheses from GetName. "(main_task)" has 11 characters and
    // becomes "(main_t..)", which is 10.
    std::string text = name.size() > 10 ? format("Task ID  = %u %s..)", task, name.substr(0, 7).c_str())
                                         : format("Task ID  = %u %s", task, name.c_str());
    text += "\n";
    text += "Status   = " + tasks_->GetStatus(row) + "\n";
    text += "Priority = " + tasks_->GetPriority(row) + "\n";
    return text;
}

std::string TaskContextReader::RegisterListing(std::uint32_t task) const {
    bool failed = false;
    // A register's value, or none for its dashed form.
    const auto read = [&](int reg) -> std::optional<std::uint32_t> {
        // An unsaved register is an ordinary case, so it gets dashes without an error message.
        if (!IsSaved(task, reg)) return std::nullopt;
        std::uint32_t value = 0;
        if (ReadRegister(task, reg, value)) return value;
        // One lost connection could fail every read, so the flag limits a listing to a single
        // message.
        if (!failed) info_->target().showCurrentError();
        failed = true;
        return std::nullopt;
    };
    const auto word = [&](int reg, const char* tail) {
        const auto v = read(reg);
        return v ? format("%s: %04X%s", RegisterName(reg), *v, tail) : format("%s: ----%s", RegisterName(reg), tail);
    };
    const auto address = [&](int reg) {
        const auto v = read(reg);
        return v ? format("%s: %06X ", RegisterName(reg), *v) : format("%s: ------ ", RegisterName(reg));
    };
    const auto pc = read(kRegisterPC);
    std::string text = pc ? format("PC: %06X", *pc) : std::string("PC: ------");
    text += "\n\n";
    text += word(0, "   ") + word(2, "   ") + "\n";
    text += word(1, "   ") + word(3, "   ") + "\n";
    text += address(4) + address(5) + "\n";
    text += address(7) + "\n\n";
    text += "IPL   U I O B S Z D C \n";
    if (const auto flg = read(kRegisterFLG)) {
        text += format("%1X     ", (*flg & 0x7000) >> 12);
        for (int bit = 7; bit >= 0; --bit) {
            text += ((*flg >> bit) & 1) ? '1' : '0';
            if (bit > 0) text += ' ';
        }
    } else {
        text += "-     - - - - - - - -";
    }
    text += "\n\n           " + address(6);
    return text;
}

// Only the first five characters are evaluated, in radix 10, matching the length limit of the
// dialog's field. Both ways of failing show their error here, so callers just return the
// placeholder line.
std::optional<std::uint32_t> TaskContextReader::taskOf(const std::string& taskText) const {
    const auto value = info_->target().evaluate(taskText.substr(0, 5), 10);
    if (!value) {
        info_->target().showCurrentError();
        return std::nullopt;
    }
    if (!IsTask(*value)) {
        info_->target().showError(kTaskNotFound);
        return std::nullopt;
    }
    return value;
}

std::string TaskContextReader::View(const std::string& taskText) const {
    const auto task = taskOf(taskText);
    if (!task) return "Task ID = -----";
    std::string text = HeaderLines(*task);
    // A dormant or running task gets the header lines alone, with no error.
    if (HasContext(*task)) text += "\n\n" + RegisterListing(*task) + "\n";
    return text;
}

std::string TaskContextReader::Set(const std::string& taskText, const Chooser& choose) const {
    const auto task = taskOf(taskText);
    if (!task) return "Task ID = -----";
    std::string text = HeaderLines(*task);
    // Tested before the chooser runs, so the user is not asked for a value that has nowhere to go.
    if (!HasContext(*task)) {
        info_->target().showError(kContextNotFound);
        return text;
    }
    if (const auto chosen = choose(*task)) WriteRegister(*task, chosen->first, chosen->second);
    // The header was built before the write, but the registers are read again after it, so the
    // listing shows what the target now holds. A failed write has already shown its own error.
    return text + "\n\n" + RegisterListing(*task) + "\n";
}

// PC and FLG pass IsSaved unconditionally, so the list holds at least those two.
std::vector<int> TaskContextReader::SettableRegisters(std::uint32_t task) const {
    std::vector<int> registers;
    for (int reg = 0; reg < kContextRegisters; ++reg) {
        if (IsSaved(task, reg)) registers.push_back(reg);
    }
    return registers;
}

std::optional<std::uint32_t> TaskContextReader::CheckValue(int reg, const std::string& valueText) const {
    const auto value = info_->target().evaluate(valueText, 16);
    if (!value) {
        info_->target().showCurrentError();
        return std::nullopt;
    }
    const RegisterRange range = RegisterRangeOf(reg);
    if (*value < range.minimum || *value > range.maximum) {
        info_->target().showError(kValueOutOfRange);
        return std::nullopt;
    }
    return value;
}

std::vector<std::string> listingLines(const std::string& listing) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Stopping at the end of the text is what drops a final empty line, while inner ones stay:
    // "A\n\nB\n" gives "A", "" and "B".
    while (start < listing.size()) {
        const std::size_t end = listing.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(listing.substr(start));
            break;
        }
        lines.push_back(listing.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace qel::rtos
