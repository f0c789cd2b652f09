/*
 * Keeps the settings that tell where the running task's identifier lives and moves them between
 * the profile, a loaded copy and the dialog's fields. LoadRtosInfo has to run first for the
 * getters, ResolveTaskEntry and the name lookup, which work on the copy it fills; the dialog
 * functions and IsRtosInfoSet go to the profile directly. ResolveTaskEntry works out an entry
 * address and caches it, and the name lookup only reads that cache.
 */
#include "addins/rtos/tasktrace/rtos_information.h"

#include "addins/rtos/library/rtos_library.h"
#include "addins/rtos/library/target_values.h"
#include "host/frame/profile/profile_functions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace qel::rtos {
namespace {

constexpr std::int32_t kTopAddressQuery = 263;

struct Loaded {
    std::uint32_t pidAddress = 0;
    int size = 0;
    std::string entryExpression;
    std::array<std::uint32_t, kTaskEntrySlots> entries{};
    std::array<bool, kTaskEntrySlots> resolved{};
};

Loaded& loaded() {
    static Loaded state;
    return state;
}

struct UnitWidth {
    std::int32_t query;
    const char* name;
};
constexpr UnitWidth kUnitWidths[] = {{266, "Hword"}, {267, "Word"}, {268, "Dword"}, {269, "Lword"}};

const char* unitName(int size) {
    if (!rtosLibrary().bound()) return nullptr;
    // The first unit whose size matches wins, so the order of the table decides the name: where
    // the core answers 4 for query 267, size 4 is called Word.
    for (const auto& unit : kUnitWidths) {
        if (rtosCore().IN1_Get_mcu_info(unit.query) == size) return unit.name;
    }
    return nullptr;
}

}  // namespace

// -1 covers both an unset key and a text that is none of the three.
int ReadPidAccessSize() {
    const std::string text = AfxGetProfileString(kRtosInfoSection, kPidSizeKey, "");
    if (text == "1B") return 1;
    if (text == "2B") return 2;
    if (text == "4B") return 4;
    return -1;
}

void WritePidAccessSize(int size) {
    const char* text = size == 1 ? "1B" : size == 2 ? "2B" : size == 4 ? "4B" : nullptr;
    if (text) AfxWriteProfileString(kRtosInfoSection, kPidSizeKey, text, nullptr);
}

int IsRtosInfoSet() {
    return !AfxGetProfileString(kRtosInfoSection, kPidAddressKey, "").empty() && ReadPidAccessSize() != -1 ? 1 : 0;
}

void LoadRtosInfo() {
    Loaded& s = loaded();
    const std::string address = AfxGetProfileString(kRtosInfoSection, kPidAddressKey, "");
    std::uint32_t value = 0;
    const bool bound = rtosLibrary().bound();
    // An address that does not evaluate (a program without the kernel)
    // matches no write: the trace shows no task switches, and says nothing.
    if (bound && rtosCore().EXP_Eval(address.c_str(), 0, 0, &value) == 1) {
        s.pidAddress = value;
    } else {
        // One past the address the core reports as the top, so that no write matches it; without a
        // core the address is just 0.
        s.pidAddress = bound ? static_cast<std::uint32_t>(rtosCore().IN1_Get_mcu_info(kTopAddressQuery)) + 1 : 0;
    }
    s.size = ReadPidAccessSize();
    s.entryExpression = AfxGetProfileString(kRtosInfoSection, kTaskEntryKey, "");
    // Clearing the flags is enough: an old entry is not read again until ResolveTaskEntry has
    // overwritten it.
    s.resolved.fill(false);
}

std::uint32_t GetPidAddress() { return loaded().pidAddress; }
int GetPidAccessSize() { return loaded().size; }
const std::string& GetTaskEntryExpression() { return loaded().entryExpression; }

// The entry expression can refer to %TaskID, so that variable is set in the core before the
// evaluation; with the default expression, id 3 reads at (3-1)*@4 past __D_TCB_ENT. If either step
// fails the slot stays unresolved, and the next call tries again.
void ResolveTaskEntry(int id) {
    Loaded& s = loaded();
    if (id < 0 || id >= kTaskEntrySlots || s.resolved[id] || !rtosLibrary().bound()) return;
    std::array<char, 32> assignment{};
    std::snprintf(assignment.data(), assignment.size(), "%%TaskID = %d", id);
    if (rtosCore().EXP_Eassign(assignment.data(), 10, 0) != 1) return;
    std::uint32_t entry = 0;
    if (rtosCore().EXP_Eval(s.entryExpression.c_str(), 0, 0, &entry) != 1) return;
    s.entries[id] = entry;
    s.resolved[id] = true;
}

int GetCachedTaskEntry(int id, std::uint32_t& entry) {
    const Loaded& s = loaded();
    if (id < 0 || id >= kTaskEntrySlots || !s.resolved[id]) return 0;
    entry = s.entries[id];
    return 1;
}

// Resolves nothing itself: an identifier out of range, one not yet resolved and an entry without a
// label all give the dashes.
void GetTaskNameText(int id, std::string& text) {
    std::uint32_t entry = 0;
    std::string label;
    if (GetCachedTaskEntry(id, entry) && FindLabelByValue(entry, label)) {
        text = "(" + label + ")";
        return;
    }
    text = "(--------)";
}

std::vector<PidSizeItem> pidSizeItems() {
    std::vector<PidSizeItem> items{{"Byte", 1}};
    for (const int size : {2, 4}) {
        if (const char* name = unitName(size)) items.push_back({name, size});
    }
    return items;
}

std::string pidSizeText(int size) {
    if (size == 1) return "Byte";
    if (size == 2 || size == 4) {
        if (const char* name = unitName(size)) return name;
    }
    return {};
}

RtosInfoDialogData rtosInfoDialogOpening() {
    RtosInfoDialogData data;
    data.address = AfxGetProfileString(kRtosInfoSection, kPidAddressKey, "");
    const int size = ReadPidAccessSize();
    data.sizeText = pidSizeText(size);
    data.entry = AfxGetProfileString(kRtosInfoSection, kTaskEntryKey, "");
    if (data.address.empty() && size == -1 && data.entry.empty()) setRtosInfoDefaults(data);
    return data;
}

void setRtosInfoDefaults(RtosInfoDialogData& data) {
    data.address = kDefaultPidAddress;
    data.sizeText = kDefaultPidSize;
    data.entry = kDefaultTaskEntry;
}

// The text BYTE finds Byte, while word does not find Dword, as only the beginning counts. An empty
// text matches the first item.
int pidSizeItemFor(const std::vector<PidSizeItem>& items, const std::string& text) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& name = items[i].name;
        if (name.size() < text.size()) continue;
        const bool begins = std::equal(text.begin(), text.end(), name.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
        if (begins) return static_cast<int>(i);
    }
    return -1;
}

// selectedSize is in bytes, not an index into the size items. Only the profile changes here; the
// getters keep giving the old values until LoadRtosInfo runs again.
bool rtosInfoDialogAccept(const RtosInfoDialogData& data, int selectedSize) {
    if (data.address.empty()) return false;
    AfxWriteProfileString(kRtosInfoSection, kPidAddressKey, data.address.c_str(), nullptr);
    WritePidAccessSize(selectedSize);
    AfxWriteProfileString(kRtosInfoSection, kTaskEntryKey, data.entry.c_str(), nullptr);
    return true;
}

}  // namespace qel::rtos
