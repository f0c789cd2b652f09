/*
 * Turns trace records into lines of text for display. A call record is first matched to its row in
 * the service call table, whose slots name the parameters and choose their number format; the
 * words of the record supply the values. Contexts get their names from the kernel snapshot and the
 * labels of the loaded program, and times are formatted by the core. Missing values mostly appear
 * as question marks or a dashed label, so that a line keeps its place.
 */
#include "addins/rtos/kntrace/kernel_trace_texts.h"

#include "addins/rtos/library/target_values.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace qel::rtos {

namespace {

constexpr const char* kNoLabel = "(--------)";
constexpr std::int32_t kProgramAddressDigitsQuery = 264;

// Compares the format by content, and anything but the decimal one prints as hexadecimal. Decimal
// is signed: 0xFFFFFFFF gives D'-1, but H'ffffffff in hexadecimal.
std::string formatted(const char* format, std::uint32_t value) {
    char text[40];
    if (std::strcmp(format, kDecimalFormat) == 0)
        std::snprintf(text, sizeof text, "D'%d", static_cast<int>(value));
    else
        std::snprintf(text, sizeof text, "H'%x", value);
    return text;
}

std::string labelText(std::uint32_t value) {
    std::string name;
    if (!FindLabelByValue(value, name)) return kNoLabel;
    return "(" + name + ")";
}

void addSlot(TextLines& lines, const ParameterSlot& slot, const SystemCallRecord& r, std::size_t word) {
    if (!slot.used()) return;
    std::string line = std::string(slot.name) + "=";
    line += r.hasWord(word) ? formatted(slot.format, r.words[word]) : "???";
    lines.push_back(std::move(line));
}

constexpr ParameterSlot hex(const char* name) { return {name, kHexFormat}; }
constexpr ParameterSlot dec(const char* name) { return {name, kDecimalFormat}; }

void timeLines(TextLines& lines, const RtosCoreFunctions* core, double begin, double end) {
    std::string b = "begin:";
    AppendTraceTime(core, begin, b);
    lines.push_back(std::move(b));
    std::string e = "end:";
    std::string d = "(end-begin):";
    // An end of exactly 0.0 stands for an end not seen yet, so neither the end nor the length can
    // be given.
    if (end == 0.0) {
        e += "???";
        d += "???";
    } else {
        AppendTraceTime(core, end, e);
        AppendTraceTime(core, end - begin, d);
    }
    lines.push_back(std::move(e));
    lines.push_back(std::move(d));
}

}  // namespace

void AppendTraceTime(const RtosCoreFunctions* core, double time, std::string& text) {
    if (!core || !core->IN2_Get_rtt_time_str) return;
    // The core takes the cycle count as two 32-bit halves.
    double cycles = std::isfinite(time) && time > 0.0 ? std::floor(time) : 0.0;
    // The limit is 2^64 - 2048, the largest double below 2^64; anything above it would not fit the
    // conversion.
    if (cycles > 18446744073709549568.0) cycles = 18446744073709549568.0;
    const auto whole = static_cast<std::uint64_t>(cycles);
    char buffer[64] = {};
    // A count of 2^32 + 5 goes out as low half 5 and high half 1. When the call fails, the text
    // stays as it was.
    if (!core->IN2_Get_rtt_time_str(static_cast<std::uint32_t>(whole), static_cast<std::uint32_t>(whole >> 32),
                                    buffer))
        return;
    buffer[sizeof buffer - 1] = '\0';
    text += buffer;
}

void VectorHandlerText(const RtosCoreFunctions* core, const KernelSymbols& s, std::uint32_t vector,
                       std::string& nameText, std::string& addressText) {
    std::uint32_t slot = 0;
    std::uint32_t handler = 0;
    // Numbers from 100 up select the fixed vectors: 103 becomes k = 3 with slot 0xFFFFE8. Numbers
    // 64 to 99 belong to neither table and are not found.
    const bool found = vector >= kFirstFixedVector ? s.GetFixedVectorEntry(vector - kFirstFixedVector, slot, handler)
                                                   : s.GetVectorEntry(vector, slot, handler);
    if (!found) {
        nameText = kNoLabel;
        // The address text is not written here, so it keeps what the caller passed in.
        return;
    }
    int digits = core && core->IN1_Get_mcu_info ? core->IN1_Get_mcu_info(kProgramAddressDigitsQuery) : 0;
    // A width outside 0..16 is dropped, which keeps the number within the 32-byte text buffer.
    if (digits < 0 || digits > 16) digits = 0;
    char format[16];
    // The first step builds the format for the second: 6 digits give %06X, which prints handler
    // 0x1234 as 001234.
    std::snprintf(format, sizeof format, "%%0%dX", digits);
    char text[32];
    std::snprintf(text, sizeof text, format, handler);
    addressText = text;
    nameText = labelText(handler);
}

void TaskEntryText(const KernelSymbols& s, std::uint32_t id, std::string& nameText) {
    std::uint32_t entry = 0;
    nameText = s.GetKernelTaskEntry(id, entry) ? labelText(entry) : kNoLabel;
}

CallDecoding loadedCallDecoding(const RtosCoreFunctions* core, const KernelSymbols& s) {
    CallDecoding d;
    d.farMsgModel = s.farMsgModel;
    std::uint32_t version = 0;
    // When the loaded program has no kn_version symbol, the decoding keeps its default version.
    if (core && symbolValue(*core, "kn_version", version)) d.kernelVersion = version;
    return d;
}

int LookUpServiceCall(const SystemCallRecord& record, const CallDecoding& d, ServiceCallRecord& row) {
    const ServiceCallRecord* found = findServiceCall(record.tracedCall(), d.kernelVersion);
    if (!found) return 0;
    // The row is copied, so callers may adjust their slots without changing the table. It is left
    // alone when no entry matches.
    row = *found;
    return 1;
}

std::int64_t ServiceCallCodeByName(const std::string& name) {
    for (const ServiceCallRecord& r : serviceCallTable()) {
        if (name == r.name) return r.functionCode;
    }
    return -1;
}

std::int64_t ErrorCodeByName(const std::string& name) {
    const std::optional<std::uint32_t> code = errorCodeByName(name);
    // Widening to 64 bits keeps -1 distinct from real codes: 0xFFFFFFFF comes back as 4294967295.
    return code ? std::int64_t(*code) : -1;
}

std::string ServiceCallName(const SystemCallRecord& record, const CallDecoding& d) {
    ServiceCallRecord row;
    return LookUpServiceCall(record, d, row) ? row.name : "???_???";
}

void InputParameterLines(TextLines& lines, const SystemCallRecord& record, const CallDecoding& d) {
    ServiceCallRecord row;
    if (!LookUpServiceCall(record, d, row)) return;
    std::array<ParameterSlot, 4> inputs = row.inputs;
    // For these two codes the message pointer's place depends on the message model. With model 1
    // it is shown in two parts from words 1 and 3, otherwise whole from word 2; mbxid comes from
    // word 4 in both cases.
    if (row.functionCode == 0x001C || row.functionCode == 0x0040) {
        if (d.farMsgModel == 1)
            inputs = {hex("pk_msg(R1)"), ParameterSlot{}, hex("pk_msg(R3)"), dec("mbxid")};
        else
            inputs = {ParameterSlot{}, hex("pk_msg"), ParameterSlot{}, dec("mbxid")};
    }
    // Slot i shows word i + 1, so an unused slot must stay in the array to keep the later ones on
    // their words.
    for (std::size_t i = 0; i < inputs.size(); ++i) addSlot(lines, inputs[i], record, i + 1);
}

void ReturnParameterLines(TextLines& lines, const SystemCallRecord& record, const CallDecoding& d) {
    ServiceCallRecord row;
    if (!LookUpServiceCall(record, d, row)) return;
    if (row.returned.used()) {
        // Word 5 carries the return code. A known code is shown by its name alone, an unknown one
        // as ercd= with the hexadecimal value.
        if (!record.hasWord(5)) {
            lines.push_back("ercd=???");
        } else if (const char* name = errorCodeName(record.words[5])) {
            lines.push_back(name);
        } else {
            lines.push_back(formatted(kHexFormat, record.words[5]).insert(0, "ercd="));
        }
    }
    std::array<ParameterSlot, 3> outputs = row.outputs;
    const std::uint32_t code = row.functionCode;
    // With message model 1 these calls return the pointer in two parts, so the first two slots are
    // replaced and the third stays as the table has it.
    if ((code == 0x001E || code == 0x0042 || code == 0x006A) && d.farMsgModel == 1) {
        outputs[0] = hex("pk_msg(R1)");
        outputs[1] = hex("pk_msg(R2)");
    }
    // The outputs follow the return code, in words 6 to 8.
    for (std::size_t i = 0; i < outputs.size(); ++i) addSlot(lines, outputs[i], record, i + 6);
}

std::string TaskStatusText(std::uint32_t status) {
    const char* name = "???";
    // The low six bits select the state and the top two add to it. 0x82 gives WAI(SLP)-SUS.
    switch (status & 0x3F) {
        case 0: name = "RDY"; break;
        case 1: name = "DMT"; break;
        case 2: name = "WAI(SLP)"; break;
        case 6: name = "WAI(DLY)"; break;
        case 7: name = "WAI(SLP-TMO)"; break;
        case 10: name = "WAI(FLG)"; break;
        case 14: name = "WAI(FLG-TMO)"; break;
        case 18: name = "WAI(SEM)"; break;
        case 22: name = "WAI(SEM-TMO)"; break;
        case 34: name = "WAI(MBX)"; break;
        case 38: name = "WAI(MBX-TMO)"; break;
        default: break;
    }
    std::string text = name;
    // A suspended task that is otherwise ready reads SUS, not RDY-SUS; 0xC0 therefore gives
    // SUS-PAUSE.
    if (status & 0x80) text = (status & 0x3F) == 0 ? std::string("SUS") : text + "-SUS";
    if (status & 0x40) text += "-PAUSE";
    return text;
}

void ContextSegmentLines(TextLines& lines, const ContextSegment& segment, const TraceTexts& t) {
    const TraceContext& to = segment.to;
    std::string first;
    char head[32];
    // Task id 0 means that no task runs, and it falls through to Idle below.
    if (to.kind == kTaskContext && to.id != 0) {
        std::snprintf(head, sizeof head, "ID=D'%3u ", to.id);
        std::string name;
        if (t.symbols) TaskEntryText(*t.symbols, to.id, name);
        first = head + name;
    } else if (to.kind == kTaskContext) {
        first = "Idle";
    } else if (to.kind == kInterruptContext) {
        // Fixed vectors have numbers of this program's own, from 100 up, so their line shows only
        // the handler's address and label.
        if (to.id < kFirstFixedVector) {
            std::snprintf(head, sizeof head, "VEC=D'%2u ", to.id);
            first = head;
        }
        std::string name;
        std::string address;
        if (t.symbols) VectorHandlerText(t.core, *t.symbols, to.id, name, address);
        first += address + name;
    } else {
        first = "Unknown";
    }
    lines.push_back(std::move(first));
    timeLines(lines, t.core, segment.begin, segment.end);
}

void TaskStateLines(TextLines& lines, const TaskStateRecord& state, const TraceTexts& t) {
    lines.push_back(TaskStatusText(state.status));
    timeLines(lines, t.core, state.begin, state.end);
}

void SystemCallLines(TextLines& lines, const SystemCallRecord& call, const TraceTexts& t) {
    lines.push_back(ServiceCallName(call, t.decoding));
    InputParameterLines(lines, call, t.decoding);
    ReturnParameterLines(lines, call, t.decoding);
    std::string begin = "begin:";
    // Without an owning segment the line is still added, with nothing after begin:.
    if (call.owningSegment) AppendTraceTime(t.core, call.owningSegment->begin, begin);
    lines.push_back(std::move(begin));
}

}  // namespace qel::rtos
