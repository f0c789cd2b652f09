/*
 * Holds the data behind the trace dialogs and the checks that turn their field texts into values.
 * The colour table fixes an index for each colour, and TraceColours arrays use the same index.
 * Number fields go through parseCount or parseRate, and the first rejected field is reported by
 * its position so the dialog can point the user to it. Service-call conditions are gathered the
 * same way, with the expression evaluator passed in by the caller. Nothing here keeps state
 * between calls.
 */
#include "addins/rtos/kntrace/trace_dialog_data.h"

#include "addins/rtos/kntrace/service_call_table.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace qel::rtos {
namespace {

// The position of a row is the colour's index in a TraceColours array and in the dialog's
// swatches. Reordering rows therefore changes the meaning of colour arrays already filled by
// index. The group decides which box shows the row and which "Reset" restores it.
constexpr std::array<TraceColourInfo, kTraceColours> kColours{{
    {"RUN", 4061, 4082, 0x00000000, kTaskStatusGroup},
    {"RDY", 4062, 4083, 0x007070EF, kTaskStatusGroup},
    {"DMT", 4072, 4084, 0x00B0B0B0, kTaskStatusGroup},
    {"WAI (SLP)", 4063, 4085, 0x00EF7070, kTaskStatusGroup},
    {"WAI (DLY)", 4064, 4086, 0x0070EFEF, kTaskStatusGroup},
    {"WAI (SLP-TMO)", 4078, 4126, 0x00EFEF70, kTaskStatusGroup},
    {"WAI (FLG)", 4065, 4087, 0x00EFB070, kTaskStatusGroup},
    {"WAI (FLG-TMO)", 4079, 4128, 0x00B07030, kTaskStatusGroup},
    {"WAI (SEM)", 4066, 4088, 0x00EF70EF, kTaskStatusGroup},
    {"WAI (SEM-TMO)", 4080, 4130, 0x00B030B0, kTaskStatusGroup},
    {"WAI (MBX)", 4067, 4089, 0x0070EF70, kTaskStatusGroup},
    {"WAI (MBX-TMO)", 4081, 4132, 0x0030B030, kTaskStatusGroup},
    {"PAUSE", 4188, 4189, 0x0070B0EF, kTaskStatusGroup},
    {"SUS", 4069, 4090, 0x00404040, kTaskStatusGroup},
    {"Task management", 4091, 4100, 0x00EFEFEF, kSystemCallGroup},
    {"Task synchronization", 4092, 4101, 0x0070B0EF, kSystemCallGroup},
    {"Event flags", 4093, 4102, 0x00EFB070, kSystemCallGroup},
    {"Semahores", 4094, 4103, 0x00EF70EF, kSystemCallGroup},
    {"Mailboxes", 4095, 4104, 0x0070EF70, kSystemCallGroup},
    {"Memory management", 4096, 4105, 0x0070EFEF, kSystemCallGroup},
    {"Interrupt management", 4097, 4106, 0x00EFEF70, kSystemCallGroup},
    {"Timer management", 4098, 4107, 0x00EF7070, kSystemCallGroup},
    {"System management", 4099, 4108, 0x007070EF, kSystemCallGroup},
    {"Unknown", 1143, 4110, 0x00C0C0C0, kSystemCallGroup},
    {"Back Color (System Call Process)", 4074, 4117, 0x0080FF80, kOtherGroup},
    {"Marker S", 4070, 4111, 0x000000FF, kOtherGroup},
    {"Marker E", 4071, 4112, 0x000000FF, kOtherGroup},
    {"Indicator", 4073, 4115, 0x00FF0000, kOtherGroup},
    {"Tip Window (MCU Exe)", 4075, 4120, 0x00C080FF, kOtherGroup},
    {"Tip Window (Task Stat)", 4076, 4122, 0x00C0FF80, kOtherGroup},
    {"Tip Window (System Call)", 4077, 4124, 0x0080FFFF, kOtherGroup},
}};

// The casts to unsigned char matter, because isspace is undefined for negative char values other
// than EOF. A text of blanks only gives an empty string.
std::string trimmed(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

}  // namespace

const std::array<TraceColourInfo, kTraceColours>& traceColourTable() { return kColours; }

TraceColours defaultTraceColours() {
    TraceColours colours{};
    for (std::size_t i = 0; i < kTraceColours; ++i) colours[i] = kColours[i].reset;
    return colours;
}

void resetColourGroup(TraceColours& colours, TraceColourGroup group) {
    for (std::size_t i = 0; i < kTraceColours; ++i) {
        if (kColours[i].group == group) colours[i] = kColours[i].reset;
    }
}

// Base 0 lets the prefix choose the radix: "0x10" gives 16 and "010" gives 8. "08" is rejected,
// since reading stops at the 8 and the end check demands the whole field. A leading minus is
// refused up front, so "-0" fails too.
std::optional<std::int32_t> parseCount(const std::string& text) {
    const std::string field = trimmed(text.substr(0, 255));
    if (field.empty() || field[0] == '-') return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(field.c_str(), &end, 0);
    // strtoll reports overflow only through errno, which is why it is cleared before the call. The
    // INT32_MAX test then guards the narrowing cast.
    if (errno != 0 || end != field.c_str() + field.size() || value < 0 || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<double> parseRate(const std::string& text) {
    const std::string field = trimmed(text.substr(0, 255));
    if (field.empty()) return std::nullopt;
    char* end = nullptr;
    const float value = std::strtof(field.c_str(), &end);
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // rejected along with zero and negative numbers.
    if (end != field.c_str() + field.size() || !(value > 0.0f)) return std::nullopt;
    return static_cast<double>(value);
}

std::optional<int> takeTraceValues(const std::array<std::string, 7>& fields, TraceValues& values) {
    std::int32_t* const counts[] = {&values.hours, &values.minutes, &values.seconds, &values.milliseconds,
                                    &values.microseconds};
    // Values are stored as the loop goes, so a rejection leaves the earlier ones changed. With
    // "1", "x" in the first two fields, hours becomes 1 and the result is 1, the index of minutes.
    for (int i = 0; i < 5; ++i) {
        const auto value = parseCount(fields[static_cast<std::size_t>(i)]);
        if (!value) return i;
        *counts[i] = *value;
    }
    double* const rates[] = {&values.expand, &values.reduce};
    for (int i = 0; i < 2; ++i) {
        const auto value = parseRate(fields[static_cast<std::size_t>(5 + i)]);
        if (!value) return 5 + i;
        *rates[i] = *value;
    }
    return std::nullopt;
}

std::array<std::string, 7> traceValueTexts(const TraceValues& v) {
    const auto f = [](double value) {
        // The largest float has 39 digits before the point, so a rate from parseRate needs at most
        // 46 characters plus the terminator.
        char text[64];
        std::snprintf(text, sizeof text, "%f", value);
        return std::string(text);
    };
    return {std::to_string(v.hours), std::to_string(v.minutes), std::to_string(v.seconds),
            std::to_string(v.milliseconds), std::to_string(v.microseconds), f(v.expand), f(v.reduce)};
}

GatherResult gatherCriteria(const CriteriaInput& input,
                            const std::function<std::optional<std::uint32_t>(const std::string&)>& evaluate) {
    SystemCallCriteria c;
    c.nameFlag = input.nameFlag;
    c.names = input.selectedNames;
    c.errorFlag = input.errorFlag;
    const auto take = [&](CriteriaField field, int& flag, std::uint32_t& value) {
        flag = input.flags[static_cast<std::size_t>(field)] ? 1 : 0;
        // An unset flag skips the evaluator, so text left in an unchecked field cannot fail the
        // gathering, and its value stays 0.
        if (!flag) return true;
        const auto v = evaluate(input.texts[static_cast<std::size_t>(field)].substr(0, 255));
        if (!v) return false;
        value = *v;
        return true;
    };
    constexpr CriteriaField inputs[] = {kFieldR1, kFieldR2, kFieldR3, kFieldA0};
    for (std::size_t k = 0; k < 4; ++k) {
        // The first failure ends the work and no partial criteria are returned. Call parameters
        // are tried before return parameters, so a bad A0 is reported ahead of a bad return R1.
        if (!take(inputs[k], c.inputFlags[k], c.inputValues[k])) return {std::nullopt, inputs[k]};
    }
    c.errorNames = input.selectedErrors;
    constexpr CriteriaField outputs[] = {kFieldRetR1, kFieldRetR2, kFieldRetR3};
    for (std::size_t k = 0; k < 3; ++k) {
        if (!take(outputs[k], c.outputFlags[k], c.outputValues[k])) return {std::nullopt, outputs[k]};
    }
    // The field given here has no meaning on success; callers test criteria first.
    return {std::move(c), kFieldR1};
}

std::vector<std::string> sortedServiceCallNames() {
    std::vector<std::string> names;
    for (const char* name : serviceCallNames()) names.emplace_back(name);
    // std::string comparison goes by character code, so capitals sort before small letters.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> errorNamesInOrder() {
    std::vector<std::string> names;
    for (const ErrorCodeName& e : errorCodeNames()) names.emplace_back(e.name);
    return names;
}

}  // namespace qel::rtos
