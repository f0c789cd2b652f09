// Where any real-time OS keeps the identifier of its running task, how
// wide that variable is and how a task's entry address is found: stored in
// the "RTOS Information" section, loaded once for the task trace and task
// analysis windows, with the entry addresses cached per task identifier.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qel::rtos {

inline constexpr const char* kRtosInfoSection = "RTOS Information";
inline constexpr const char* kPidAddressKey = "PID::AddName";
inline constexpr const char* kPidSizeKey = "PID::AddSize";
inline constexpr const char* kTaskEntryKey = "TaskEntry::Str";
inline constexpr const char* kDefaultPidAddress = "__RUNtsk";
inline constexpr const char* kDefaultPidSize = "BYTE";
inline constexpr const char* kDefaultTaskEntry = "[__D_TCB_ENT+(%TaskID-1)*@4].l & 0xffffff";
inline constexpr int kTaskEntrySlots = 256;

int IsRtosInfoSet();
// Loads the three settings and forgets the cached entries. An address that
// does not evaluate leaves, without a word, an address no trace write can
// match.
void LoadRtosInfo();
int ReadPidAccessSize();
void WritePidAccessSize(int size);
std::uint32_t GetPidAddress();
int GetPidAccessSize();
const std::string& GetTaskEntryExpression();
void ResolveTaskEntry(int id);
int GetCachedTaskEntry(int id, std::uint32_t& entry);
void GetTaskNameText(int id, std::string& text);

// The size drop list of the RTOS Information dialog: "Byte" (1), then the
// names of the 2- and 4-byte units the target's unit table has.
struct PidSizeItem {
    std::string name;
    int size;
};
std::vector<PidSizeItem> pidSizeItems();
// The item text the dialog shows for a stored size; empty when not set.
std::string pidSizeText(int size);

// What the RTOS Information dialog shows and keeps, without its window.
struct RtosInfoDialogData {
    std::string address;
    std::string sizeText;
    std::string entry;
};
// The stored settings; the defaults when all three are unset.
RtosInfoDialogData rtosInfoDialogOpening();
// The "default" button.
void setRtosInfoDefaults(RtosInfoDialogData& data);
// The index of the first size item that begins with the text, ignoring
// case; -1 when none does.
int pidSizeItemFor(const std::vector<PidSizeItem>& items, const std::string& text);
// OK: an empty address is refused (the dialog beeps and stays open);
// otherwise the three keys are written (no selected size writes none).
bool rtosInfoDialogAccept(const RtosInfoDialogData& data, int selectedSize);

}  // namespace qel::rtos
