// The texts of the kernel trace: times, interrupt handlers and task entries
// by their labels, and the tip lines of context switches, task states and
// service calls with their decoded parameters.
#pragma once

#include "addins/rtos/kntrace/analysis_records.h"
#include "addins/rtos/kntrace/kernel_symbols.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel::rtos {

using TextLines = std::vector<std::string>;

// Appends the core's text of a trace time (cycles); nothing without a core.
void AppendTraceTime(const RtosCoreFunctions* core, double time, std::string& text);

// "(label)" or "(--------)" and the handler address in upper-case
// hexadecimal of the target's address width; the address is left as it was
// for a vector out of range.
void VectorHandlerText(const RtosCoreFunctions* core, const KernelSymbols& s, std::uint32_t vector,
                       std::string& nameText, std::string& addressText);
void TaskEntryText(const KernelSymbols& s, std::uint32_t id, std::string& nameText);

// The decoding of a recorded call for a kernel version and message model.
struct CallDecoding {
    std::uint32_t kernelVersion = kUnreadableVersion;
    std::uint32_t farMsgModel = 0;
};
CallDecoding loadedCallDecoding(const RtosCoreFunctions* core, const KernelSymbols& s);

int LookUpServiceCall(const SystemCallRecord& record, const CallDecoding& d, ServiceCallRecord& row);
std::int64_t ServiceCallCodeByName(const std::string& name);
std::int64_t ErrorCodeByName(const std::string& name);
std::string ServiceCallName(const SystemCallRecord& record, const CallDecoding& d);
void InputParameterLines(TextLines& lines, const SystemCallRecord& record, const CallDecoding& d);
void ReturnParameterLines(TextLines& lines, const SystemCallRecord& record, const CallDecoding& d);

// The name of a task status byte: "RDY" .. "WAI(MBX-TMO)" with "SUS" and
// "PAUSE" marks.
std::string TaskStatusText(std::uint32_t status);

struct TraceTexts {
    const RtosCoreFunctions* core = nullptr;
    const KernelSymbols* symbols = nullptr;
    CallDecoding decoding;
};
void ContextSegmentLines(TextLines& lines, const ContextSegment& segment, const TraceTexts& t);
void TaskStateLines(TextLines& lines, const TaskStateRecord& state, const TraceTexts& t);
void SystemCallLines(TextLines& lines, const SystemCallRecord& call, const TraceTexts& t);

}  // namespace qel::rtos
