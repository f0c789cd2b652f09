/*
 * Moves the trace's colours and the order and visibility of its context rows to and from profile
 * text, and picks the colour of a call, a task state or a tip. One table, indexed by the colour
 * enum, ties each colour to its key, default and dialog place. Loading overlays what the caller
 * already holds, so defaults must be in place before it. A saved row order is replayed through
 * MoveContext, one row at a time.
 */
#include "addins/rtos/kntrace/trace_display_settings.h"

#include <cstdio>
#include <cstdlib>

namespace qel::rtos {

namespace {

struct ColorKey {
    const char* key;
    std::uint32_t initial;
    std::size_t dialogIndex;
};

// Entry i belongs to enum value i, since the loops and lookups below use i for both. The dialog
// has another order: COLOR_RUN is entry 10 but has place 0, while entry 0 has place 14.
constexpr std::array<ColorKey, kKernelTraceColors> kColorKeys{{
    {"COLOR_TASK_MANAGEMENT", 0x00EFEFEF, 14},      {"COLOR_TASK_SYNCHRONIZATION", 0x0070B0EF, 15},
    {"COLOR_EVENT_FLAGS", 0x00EFB070, 16},          {"COLOR_SEMAPHORES", 0x00EF70EF, 17},
    {"COLOR_MAILBOXES", 0x0070EF70, 18},            {"COLOR_MEMORY_MANAGEMENT", 0x0070EFEF, 19},
    {"COLOR_INTERRUPT_MANAGEMENT", 0x00EFEF70, 20}, {"COLOR_TIMER_MANAGEMENT", 0x00EF7070, 21},
    {"COLOR_SYSTEM_MANAGEMENT", 0x007070EF, 22},    {"COLOR_UNKNOWN", 0x00C0C0C0, 23},
    {"COLOR_RUN", 0x00000000, 0},                   {"COLOR_RDY", 0x007070EF, 1},
    {"COLOR_DMT", 0x00B0B0B0, 2},                   {"COLOR_WAI_SLP", 0x00EF7070, 3},
    {"COLOR_WAI_DLY_TMO", 0x0070EFEF, 4},           {"COLOR_WAI_SLP_TMO", 0x00EFEF70, 5},
    {"COLOR_WAI_FLG", 0x00EFB070, 6},               {"COLOR_WAI_FLG_TMO", 0x00B07030, 7},
    {"COLOR_WAI_SEM", 0x00EF70EF, 8},               {"COLOR_WAI_SEM_TMO", 0x00B030B0, 9},
    {"COLOR_WAI_MBX", 0x0070EF70, 10},              {"COLOR_WAI_MBX_TMO", 0x0030B030, 11},
    {"COLOR_PAUSE", 0x0070B0EF, 12},                {"COLOR_SUS", 0x00404040, 13},
    {"COLOR_SYSCALL_BACK", 0x0080FF80, 24},         {"COLOR_MARKER_S", 0x000000FF, 25},
    {"COLOR_MARKER_E", 0x000000FF, 26},             {"COLOR_INDICATOR", 0x00FF0000, 27},
    {"COLOR_TIP_MCUEXE", 0x00C080FF, 28},           {"COLOR_TIP_TASKSTAT", 0x00C0FF80, 29},
    {"COLOR_TIP_SYSCALL", 0x0080FFFF, 30},
}};

// Without a reader the text is empty, which both loaders take as nothing stored.
std::string read(const TraceProfile& p, const char* section, const std::string& key) {
    return p.read ? p.read(section, key) : std::string();
}

void write(const TraceProfile& p, const char* section, const std::string& key, const std::string& value) {
    if (p.write) p.write(section, key, value);
}

void removeSection(const TraceProfile& p, const char* section) {
    if (p.removeSection) p.removeSection(section);
}

// A whole decimal number of the profile; none for anything else.
bool parseInt(const std::string& text, long long& value) {
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return end != text.c_str();
}

}  // namespace

const char* kernelTraceColorKey(std::size_t i) { return i < kKernelTraceColors ? kColorKeys[i].key : ""; }

KernelTraceColors defaultKernelTraceColors() {
    KernelTraceColors colors{};
    for (std::size_t i = 0; i < kKernelTraceColors; ++i) colors[i] = kColorKeys[i].initial;
    return colors;
}

std::size_t colorDialogIndex(std::size_t i) { return i < kKernelTraceColors ? kColorKeys[i].dialogIndex : 0; }

void LoadKernelTraceColors(KernelTraceColors& colors, const TraceProfile& profile) {
    for (std::size_t i = 0; i < kKernelTraceColors; ++i) {
        const std::string text = read(profile, kColorSection, kColorKeys[i].key).substr(0, 49);
        if (text.empty()) continue;
        unsigned int value = 0;
        // Text that does not start as a hex number leaves the colour as it was; "ff0000" gives
        // 0x00FF0000.
        if (std::sscanf(text.c_str(), "%x", &value) == 1) colors[i] = value;
    }
}

void SaveKernelTraceColors(const KernelTraceColors& colors, const TraceProfile& profile) {
    removeSection(profile, kColorSection);
    for (std::size_t i = 0; i < kKernelTraceColors; ++i) {
        char text[16];
        // Leading zeros are not written, so 0x000000FF is stored as "ff".
        std::snprintf(text, sizeof text, "%x", colors[i]);
        write(profile, kColorSection, kColorKeys[i].key, text);
    }
}

std::uint32_t SystemCallColor(const KernelTraceColors& colors, const SystemCallRecord& record,
                              const CallDecoding& decoding) {
    ServiceCallRecord row;
    // A category serves directly as colour index because the nine service-call groups come first
    // in the enum, 0 to 8. A call that is not found, or has a higher category, gets the unknown
    // colour.
    if (!LookUpServiceCall(record, decoding, row) || row.category > COLOR_SYSTEM_MANAGEMENT)
        return colors[COLOR_UNKNOWN];
    return colors[row.category];
}

std::uint32_t TaskStateColor(const KernelTraceColors& colors, std::uint32_t status) {
    // Only the low six bits choose, so 0x46 counts as 6 and gives COLOR_WAI_DLY_TMO. For the FLG,
    // SEM and MBX waits the _TMO value is the plain one plus 4, as in 10 and 14. A value not
    // listed gives 0 instead of a colour from the array.
    switch (status & 0x3F) {
        case 0: return colors[COLOR_RDY];
        case 1: return colors[COLOR_DMT];
        case 2: return colors[COLOR_WAI_SLP];
        case 6: return colors[COLOR_WAI_DLY_TMO];
        case 7: return colors[COLOR_WAI_SLP_TMO];
        case 10: return colors[COLOR_WAI_FLG];
        case 14: return colors[COLOR_WAI_FLG_TMO];
        case 18: return colors[COLOR_WAI_SEM];
        case 22: return colors[COLOR_WAI_SEM_TMO];
        case 34: return colors[COLOR_WAI_MBX];
        case 38: return colors[COLOR_WAI_MBX_TMO];
        default: return 0;
    }
}

std::uint32_t TipColor(const KernelTraceColors& colors, std::uint32_t kind) {
    switch (kind) {
        case kContextSegmentItem: return colors[COLOR_TIP_MCUEXE];
        case kTaskStateItem: return colors[COLOR_TIP_TASKSTAT];
        case kSystemCallItem: return colors[COLOR_TIP_SYSCALL];
        default: return 0;
    }
}

void SaveContextOrder(const std::vector<TraceContext>& contexts, const TraceProfile& profile) {
    // Cleared first, or entries of a longer earlier list would stay behind the new ones.
    removeSection(profile, kOrderSection);
    write(profile, kOrderSection, "NumofContext", std::to_string(contexts.size()));
    for (std::size_t i = 0; i < contexts.size(); ++i) {
        char value[48];
        // An id above the int range is written as a negative number; the cast back to unsigned on
        // loading restores it.
        std::snprintf(value, sizeof value, "%d,%d,%d", static_cast<int>(contexts[i].kind),
                      static_cast<int>(contexts[i].id), static_cast<int>(contexts[i].visible));
        write(profile, kOrderSection, "Index" + std::to_string(i), value);
    }
}

// Takes the entries in rising order and moves each one's row to the place of its number. With rows
// A, B, C and the saved order C, A, B, entry 0 moves C to the front and the other two are then
// already in place. Without a saved count the rows stay untouched.
void LoadContextOrder(std::vector<TraceContext>& contexts, const TraceProfile& profile) {
    const std::string countText = read(profile, kOrderSection, "NumofContext").substr(0, 49);
    long long count = 0;
    if (countText.empty() || !parseInt(countText, count)) return;
    // The saved count is only a claim: past the rows there are, the first
    // absent entry ends the walk, so a huge count does not read on for ever.
    for (long long i = 0; i < count; ++i) {
        const std::string value = read(profile, kOrderSection, "Index" + std::to_string(i)).substr(0, 49);
        if (value.empty()) {
            if (i >= static_cast<long long>(contexts.size())) break;
            continue;
        }
        int kind = 0;
        int id = 0;
        int visible = 0;
        if (std::sscanf(value.c_str(), "%d,%d,%d", &kind, &id, &visible) != 3) continue;
        std::size_t index = 0;
        bool found = false;
        for (std::size_t k = 0; k < contexts.size() && !found; ++k) {
            if (contexts[k].kind == static_cast<std::uint32_t>(kind) && contexts[k].id == static_cast<std::uint32_t>(id)) {
                index = k;
                found = true;
            }
        }
        if (!found) continue;
        // Set before the move, because MoveContext shifts the rows and index may then name another
        // one.
        contexts[index].visible = static_cast<std::uint32_t>(visible);
        // Saving is off here, as it would clear the section still being read.
        MoveContext(contexts, static_cast<long long>(index), i, false, profile);
    }
}

// Puts the row in front of the one now at `to`, or last when `to` is past the end. Moving up, it
// lands at `to`; moving down, one place before it: in A, B, C, D a move from 0 to 2 gives B, A, C,
// D. A `from` out of range or equal to `to` returns without saving.
void MoveContext(std::vector<TraceContext>& contexts, long long from, long long to, bool save,
                 const TraceProfile& profile) {
    const auto count = static_cast<long long>(contexts.size());
    if (to < 0) to = 0;
    if (from < 0 || from >= count || from == to) return;
    const TraceContext moved = contexts[static_cast<std::size_t>(from)];
    if (to >= count) {
        contexts.erase(contexts.begin() + from);
        contexts.push_back(moved);
    } else {
        // Copied because the erase shifts positions; the row is then found again by value.
        const TraceContext target = contexts[static_cast<std::size_t>(to)];
        contexts.erase(contexts.begin() + from);
        for (std::size_t k = 0; k < contexts.size(); ++k) {
            if (contexts[k] == target) {
                contexts.insert(contexts.begin() + static_cast<long long>(k), moved);
                break;
            }
        }
    }
    if (save) SaveContextOrder(contexts, profile);
}

void ToggleContextVisible(std::vector<TraceContext>& contexts, long long index, const TraceProfile& profile) {
    if (index < 0 || index >= static_cast<long long>(contexts.size())) return;
    TraceContext& c = contexts[static_cast<std::size_t>(index)];
    c.visible = c.visible == 1 ? 0 : 1;
    SaveContextOrder(contexts, profile);
}

void InitContextOrder(ContextAnalysis& analysis, const TraceProfile& profile) {
    removeSection(profile, kOrderSection);
    std::vector<TraceContext> taken;
    // The swap empties the list, so the rows can be inserted afresh while the old ones are walked.
    // Nothing is saved afterwards, so a load finds no count and keeps this order until the next
    // save.
    taken.swap(analysis.contexts());
    for (const TraceContext& c : taken) analysis.InsertContextInOrder(c);
    for (TraceContext& c : analysis.contexts())
        if (c.visible == 0) c.visible = 1;
}

}  // namespace qel::rtos
