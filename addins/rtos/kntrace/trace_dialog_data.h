// What the kernel trace's dialogs collect, without their windows: the 31
// trace colours with their groups and reset values, the grid time and zoom
// rates with their field checks, and the service-call conditions of the
// pick-up and search dialogs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qel::rtos {

// ---- colours ---------------------------------------------------------------
inline constexpr std::size_t kTraceColours = 31;
enum TraceColourGroup : int { kTaskStatusGroup, kSystemCallGroup, kOtherGroup };

struct TraceColourInfo {
    const char* label;
    int button;  // the control that changes it
    int sample;  // the control that shows it
    std::uint32_t reset;  // 0x00BBGGRR
    TraceColourGroup group;
};
const std::array<TraceColourInfo, kTraceColours>& traceColourTable();
using TraceColours = std::array<std::uint32_t, kTraceColours>;
// The reset colours of every member.
TraceColours defaultTraceColours();
// Sets the group's members to their reset colours.
void resetColourGroup(TraceColours& colours, TraceColourGroup group);

// ---- grid time and rates ---------------------------------------------------
struct TraceValues {
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
    std::int32_t milliseconds = 0;
    std::int32_t microseconds = 0;
    double expand = 1.0;
    double reduce = 1.0;
};
// A whole field as an integer the way "%i" reads one (0x hexadecimal,
// leading 0 octal), blanks around it allowed; none when anything else is
// in the field or the number is negative.
std::optional<std::int32_t> parseCount(const std::string& text);
// A whole field as a rate; none unless it is a number above 0.
std::optional<double> parseRate(const std::string& text);
// The seven fields in order (hours .. microseconds, expand, reduce): each
// accepted value is stored at once; the index of the first rejected field,
// or none when all were accepted.
std::optional<int> takeTraceValues(const std::array<std::string, 7>& fields, TraceValues& values);
// The texts the dialog opens with: "%d" and "%f".
std::array<std::string, 7> traceValueTexts(const TraceValues& values);

// ---- service-call conditions -----------------------------------------------
struct SystemCallCriteria {
    int nameFlag = 0;
    std::vector<std::string> names;
    std::array<int, 4> inputFlags{};               // R1, R2, R3, A0 at the call
    std::array<std::uint32_t, 4> inputValues{};
    int errorFlag = 0;
    std::vector<std::string> errorNames;
    std::array<int, 3> outputFlags{};              // R1, R2, R3 at the return
    std::array<std::uint32_t, 3> outputValues{};
};

// The controls of the pick-up and search dialogs.
enum CriteriaField : int { kFieldR1, kFieldR2, kFieldR3, kFieldA0, kFieldRetR1, kFieldRetR2, kFieldRetR3 };
struct CriteriaInput {
    int nameFlag = 0;
    std::vector<std::string> selectedNames;   // in list order
    int errorFlag = 0;
    std::vector<std::string> selectedErrors;  // in list order
    std::array<int, 7> flags{};               // by CriteriaField
    std::array<std::string, 7> texts{};
};
// Gathers the conditions; a set field whose text does not evaluate ends
// the gathering with that field (the caller shows the error and selects
// it). `evaluate` is the expression evaluator in radix 10.
struct GatherResult {
    std::optional<SystemCallCriteria> criteria;
    CriteriaField failed = kFieldR1;
};
GatherResult gatherCriteria(const CriteriaInput& input,
                            const std::function<std::optional<std::uint32_t>(const std::string&)>& evaluate);

// The service-call names in alphabetical order, each once (the dialogs'
// list), and the error-code names in table order.
std::vector<std::string> sortedServiceCallNames();
std::vector<std::string> errorNamesInOrder();

}  // namespace qel::rtos
