/*
 * Answers the INT2 services for trace and coverage, and the information word numbered 99.
 * dispatchTraceService uses the service number as an index into a table of handlers and gives the
 * chosen one a call on the machine together with the trace port's functions. Handlers test with
 * bound() that the functions they need are present, call them with local variables, and copy
 * results to the program once the call has succeeded. Coverage travels as a bitmap with one bit
 * per address, its range checked before the copy.
 */
#include "addins/macro/services/trace_services.h"

#include "addins/macro/services/service_call.h"

#include <vector>

namespace qel::macro {
namespace {

constexpr std::uint32_t kInfoWord = 99;
// The highest index of kTraceServices. It must change together with the table, since it is the
// only bound on the lookup in dispatchTraceService.
constexpr std::uint32_t kLastTraceService = 11;
constexpr std::uint64_t kMaxCoverageAddresses = 262144;
// One bit per address: 262144 / 8 = 32768. The two limits must be changed together, or an accepted
// range could outgrow the buffer.
constexpr std::uint64_t kCoverageBytes = 32768;

using Service = std::uint32_t (*)(ServiceCall&, const TraceFunctions&);

std::uint32_t clearTraceCache(ServiceCall& call, const TraceFunctions& t) {
    if (!bound(call, t.IN2_Clear_rtt_cache)) return 0;
    t.IN2_Clear_rtt_cache();
    return 1;
}

std::uint32_t getTraceRecord(ServiceCall& call, const TraceFunctions& t) {
    const std::uint32_t cycle = call.arg(0);
    std::uint32_t out[10];
    // Arguments 1 to 10 are the output addresses, in the order of the values array below.
    for (int i = 0; i < 10; ++i) out[i] = call.arg(i + 1);
    // Both functions are tested before the record is fetched, so a missing time converter cannot
    // leave the service half done.
    if (!bound(call, t.IN2_Get_rtt_data) || !bound(call, t.IN2_convert_time)) return 0;
    TraceRecord record{};
    if (!t.IN2_Get_rtt_data(cycle, &record)) return call.rec(0);
    // The converter fills six parts, but the program receives the first five, through arguments 6
    // to 10.
    std::uint32_t parts[6] = {};
    t.IN2_convert_time(record.time, &parts[0], &parts[1], &parts[2], &parts[3], &parts[4], &parts[5]);
    const std::uint32_t values[10] = {record.word0, record.word1, record.status, record.byte0, record.byte1,
                                      parts[0],     parts[1],     parts[2],      parts[3],     parts[4]};
    for (int i = 0; i < 10; ++i) call.putWord(out[i], values[i]);
    return 1;
}

std::uint32_t getTraceArea(ServiceCall& call, const TraceFunctions& t) {
    const std::uint32_t firstOut = call.arg(0), lastOut = call.arg(1);
    if (!bound(call, t.IN2_Get_rtt_area)) return 0;
    std::int32_t first = 0, last = 0;
    // Neither output word is touched unless the core delivers both ends of the area.
    if (!t.IN2_Get_rtt_area(&first, &last)) return call.rec(0);
    call.putWord(firstOut, std::uint32_t(first));
    call.putWord(lastOut, std::uint32_t(last));
    return 1;
}

std::uint32_t getTraceListing(ServiceCall& call, const TraceFunctions& t) {
    const std::uint32_t cycleAddress = call.arg(0), secondOut = call.arg(1), textOut = call.arg(2),
                        countOut = call.arg(3);
    if (!bound(call, t.IN2_Get_rtt_dasm)) return 0;
    // The cycle is both input and output: it is read from the program's variable here, and the
    // value the core leaves in it is written back after success.
    auto cycle = static_cast<std::int32_t>(call.word(cycleAddress));
    std::uint32_t second = 0, count = 0;
    const char* line1 = nullptr;
    const char* line2 = nullptr;
    if (!t.IN2_Get_rtt_dasm(&cycle, &second, &line1, &line2, &count)) return call.rec(0);
    std::string text = line1 ? line1 : "";
    // The second line is added only when the count is 2, after a newline, so the program gets one
    // text for both. A null line counts as empty.
    if (count == 2) text += std::string("\n") + (line2 ? line2 : "");
    call.putWord(cycleAddress, std::uint32_t(cycle));
    call.putWord(secondOut, second);
    call.putText(textOut, text);
    call.putWord(countOut, count);
    return 1;
}

std::uint32_t getTraceBus(ServiceCall& call, const TraceFunctions& t) {
    const std::uint32_t cycle = call.arg(0), out = call.arg(1);
    if (!bound(call, t.IN2_Get_rtt_bus)) return 0;
    // The core needs places for these two words, but only the text is handed to the program.
    std::uint32_t first = 0, second = 0;
    const char* text = nullptr;
    if (!t.IN2_Get_rtt_bus(cycle, &first, &second, &text)) return call.rec(0);
    call.putText(out, text ? text : "");
    return 1;
}

std::uint32_t checkTraceFetch(ServiceCall& call, const TraceFunctions& t) {
    const std::uint32_t cycle = call.arg(0), firstOut = call.arg(1), secondOut = call.arg(2), kindOut = call.arg(3);
    if (!bound(call, t.IN2_Check_rtt_isfetch)) return 0;
    std::uint32_t first = 0, second = 0, kind = 0, fetch = 0;
    if (!t.IN2_Check_rtt_isfetch(cycle, &first, &second, &kind, &fetch)) return call.rec(0);
    call.putWord(firstOut, first);
    call.putWord(secondOut, second);
    // 0 means the cycle is no fetch, 1 a fetch of kind 1, and 2 a fetch of any other kind.
    call.putWord(kindOut, fetch != 1 ? 0 : (kind == 1 ? 1 : 2));
    return 1;
}

// The bitmap of a range, refused before any buffer is touched when the
// range is reversed or larger than the buffer holds.
std::optional<std::uint32_t> coverageBytes(ServiceCall& call, std::uint32_t start, std::uint32_t end) {
    // Tested first, because end - start would wrap to a huge number for a reversed range.
    if (end < start) {
        call.fail(kErrorStartAboveEnd);
        return std::nullopt;
    }
    // Computed in 64 bits: the range 0 to 0xFFFFFFFF counts as 4294967296 addresses, where 32 bits
    // would wrap to 0 and pass.
    if (std::uint64_t(end) - start + 1 > kMaxCoverageAddresses) {
        call.fail(kErrorOutOfRange);
        return std::nullopt;
    }
    // Rounds up to whole bytes: addresses 0 to 7 need 1 byte, 0 to 8 need 2, and the largest
    // accepted range needs exactly 32768.
    return (end - start) / 8 + 1;
}

std::uint32_t getCoverage(ServiceCall& call, const TraceFunctions& t) {
    const std::uint32_t start = call.arg(0), end = call.arg(1), firstOut = call.arg(2), lastOut = call.arg(3),
                        out = call.arg(4);
    if (!bound(call, t.IN2_Get_cv_data)) return 0;
    // Only the check matters here. The byte count is not used, because the core reports in first
    // and last which range it delivered.
    if (!coverageBytes(call, start, end)) return 0;
    // Full size instead of the size of the requested range, as the copy length below follows the
    // core's own range.
    std::vector<std::uint8_t> bitmap(kCoverageBytes, 0);
    std::uint32_t first = 0, last = 0;
    if (t.IN2_Get_cv_data(start, end, &first, &last, bitmap.data()) != 1) return call.rec(0);
    // The delivered range is checked like the requested one, since it decides how far the loop
    // reads into the bitmap.
    if (last < first || std::uint64_t(last) - first + 1 > kMaxCoverageAddresses) return call.fail(kErrorOutOfRange);
    call.putWord(firstOut, first);
    call.putWord(lastOut, last);
    const std::uint32_t bytes = (last - first) / 8 + 1;
    for (std::uint32_t i = 0; i < bytes; ++i) {
        // Written before the address is checked, so the first invalid address still reaches
        // WriteMemory and then ends the copy.
        call.machine().WriteMemory(out + i, bitmap[i], 1);
        if (!MacroMachine::validAddress(out + i)) break;
    }
    return 1;
}

std::uint32_t setCoverage(ServiceCall& call, const TraceFunctions& t) {
    const std::uint32_t start = call.arg(0), end = call.arg(1), in = call.arg(2);
    if (!bound(call, t.IN2_Get_cv_base) || !bound(call, t.IN2_Set_cv_data)) return 0;
    const auto bytes = coverageBytes(call, start, end);
    if (!bytes) return 0;
    std::uint32_t base = 0;
    // The base is read anew for each call, because the core is given offsets from it. With base
    // 0x1000, the range 0x1010 to 0x101F is sent as 0x10 to 0x1F with a bitmap of 2 bytes.
    t.IN2_Get_cv_base(&base);
    const auto bitmap = call.bytes(in, *bytes);
    // The core's result goes back as it is, without call.rec; setCoverageBase and clearCoverage do
    // the same.
    return static_cast<std::uint32_t>(t.IN2_Set_cv_data(start - base, end - base, bitmap.data()));
}

std::uint32_t getCoverageBase(ServiceCall& call, const TraceFunctions& t) {
    const std::uint32_t out = call.arg(0);
    if (!bound(call, t.IN2_Get_cv_base)) return 0;
    std::uint32_t base = 0;
    t.IN2_Get_cv_base(&base);
    call.putWord(out, base);
    return 1;
}

std::uint32_t setCoverageBase(ServiceCall& call, const TraceFunctions& t) {
    const std::uint32_t base = call.arg(0);
    if (!bound(call, t.IN2_Set_cv_base)) return 0;
    return static_cast<std::uint32_t>(t.IN2_Set_cv_base(base));
}

std::uint32_t clearCoverage(ServiceCall& call, const TraceFunctions& t) {
    if (!bound(call, t.IN2_Clear_cv_data)) return 0;
    return static_cast<std::uint32_t>(t.IN2_Clear_cv_data());
}

std::uint32_t clearCoverageCache(ServiceCall& call, const TraceFunctions& t) {
    if (!bound(call, t.IN2_Clear_Cv_Cache)) return 0;
    t.IN2_Clear_Cv_Cache();
    return 1;
}

// The position is the service number a program uses: 0 is clearTraceCache, 11 is
// clearCoverageCache. Reordering the entries would change what existing programs call; new ones
// belong at the end.
constexpr Service kTraceServices[] = {clearTraceCache, getTraceRecord,  getTraceArea,    getTraceListing,
                                      getTraceBus,     checkTraceFetch, getCoverage,     setCoverage,
                                      getCoverageBase, setCoverageBase, clearCoverage,   clearCoverageCache};

}  // namespace

std::uint32_t dispatchTraceService(MacroMachine& machine, std::uint32_t n) {
    ServiceCall call(machine);
    // Stands in when the machine has no trace port, so handlers can use the reference without a
    // null test and their bound() checks turn the call away. Static, so that the reference stays
    // valid.
    static const TraceFunctions kNone{};
    const TraceFunctions& functions = machine.ports().trace ? machine.ports().trace->functions() : kNone;
    if (n <= kLastTraceService) return kTraceServices[n](call, functions);
    if (n == kInfoWord) {
        if (!bound(call, functions.IN3_Get_Info)) return 0;
        const std::int32_t* info = functions.IN3_Get_Info();
        // A missing block gives 0, which a program cannot tell from a first word that is 0.
        return info ? static_cast<std::uint32_t>(info[0]) : 0;
    }
    // Reached from 12 upwards, except for 99. The program is asked to stop, although the service
    // itself returns 1.
    machine.ReportMessage("INT2 %d has not imprimented yet.\n", static_cast<std::int32_t>(n));
    machine.RequestStop();
    return 1;
}

}  // namespace qel::macro
