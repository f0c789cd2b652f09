/*
 * Turns recorded trace cycles into what the exports return: listing lines, data accesses and their
 * texts. Cycles come through the trace access object, which is given a reader that asks the
 * monitor, or they are put there by a load from the caller's records. The listing is built on the
 * same access object and borrows the disassembler, symbol lookup and time text from here. Texts
 * are handed out as pointers into member strings, so the next call of the same method replaces
 * them.
 */
#include "core/target/control/trace_views.h"

#include "core/api/asm.h"
#include "core/api/load.h"
#include "core/out_parameter.h"
#include "core/target/control/target_control.h"
#include "core/target/control/target_errors.h"
#include "core/target/control/target_tables.h"
#include "core/target/error_state.h"

#include <vector>

namespace qel::core::control {
namespace {

bool readCycles(monitor::Monitor& m, std::int32_t first, std::span<trace::TraceRecord> out) {
    std::vector<monitor::TraceCycle> cycles(out.size());
    // The records go through a temporary vector of the monitor's own type, so a failed read leaves
    // the caller's span untouched.
    if (!m.trace.readCycles(first, static_cast<std::int32_t>(out.size()), cycles).ok()) return false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto& c = cycles[i];
        out[i] = trace::TraceRecord{c.address, c.data, c.status, c.extra1, c.extra2, static_cast<double>(c.time)};
    }
    return true;
}

bool disassemble(std::uint32_t address, std::span<const std::uint8_t> bytes, trace::DisassembledText& out) {
    char* addressText = nullptr;
    char* codeText = nullptr;
    char* instructionText = nullptr;
    // The translator takes the address by pointer, so it gets a local copy.
    std::uint32_t at = address;
    if (ASM_TranslateUnAsm(&at, bytes.data(), static_cast<std::uint16_t>(bytes.size()), &addressText, &codeText,
                           &instructionText) != 1)
        return false;
    // A text pointer the translator left null becomes an empty string, since assigning null to a
    // string is undefined.
    out.address = addressText ? addressText : "";
    out.code = codeText ? codeText : "";
    out.instruction = instructionText ? instructionText : "";
    return true;
}

std::string symbolAt(std::uint32_t address) {
    const char* name = LOAD_ValToSym(0, address);
    // An address without a symbol gives an empty string.
    return name ? name : "";
}

}  // namespace

// The listing keeps using the access object, which must therefore be declared, and so constructed,
// before it. The time callback captures this object's address and the reader captures the target
// by reference: the object must stay where it was built, and the target must outlive it.
TraceViews::TraceViews(TargetControl& t)
    : t_(t),
      access_(t.monitor().context.state,
              [&t](std::int32_t first, std::span<trace::TraceRecord> out) { return readCycles(t.monitor(), first, out); }),
      listing_(access_, trace::ListingServices{[this](double time) { return timeText(time); }, disassemble, symbolAt}) {}

std::string TraceViews::timeText(double cycles) {
    if (t_.serviceInfo(kServiceDownloadMethod) == 6) return {};
    TimeParts parts;
    // The split uses the target's effective clock at the time of the call, so the same cycle count
    // can give another text after the clock changes.
    TargetClock::split(cycles, t_.clock().effective(false), parts);
    return TargetClock::text(parts);
}

// The cycle is both input and output: it names any cycle to look up and comes back as the start of
// the entry found. On failure the cycle and the previously returned texts stay as they were.
int TraceViews::listing(std::int32_t* cycle, std::uint32_t* next, const char** line, const char** interruptLine,
                        std::uint32_t* lines) {
    if (!cycle) {
        errorState().raise(err::kBadCharacter, "IN2_Get_rtt_dasm");
        return 0;
    }
    trace::ListingEntry entry;
    if (!listing_.entry(*cycle, entry)) return 0;
    // The strings are moved into members before their pointers are given out, because the entry
    // dies on return.
    line_ = std::move(entry.line);
    interruptLine_ = std::move(entry.interruptLine);
    *cycle = entry.start;
    putOut(next, static_cast<std::uint32_t>(entry.next));
    putOut(line, line_.c_str());
    putOut(interruptLine, interruptLine_.c_str());
    putOut(lines, entry.lines);
    return 1;
}

int TraceViews::isDataAccess(std::int32_t cycle, std::uint32_t* address, std::uint32_t* data, std::int32_t* size,
                             std::int32_t* direction, double* time) {
    trace::TraceRecord record;
    // A result of 0 covers both a cycle that could not be fetched and one that holds no data
    // access; the outputs are not written in either case.
    if (!access_.fetch(cycle, record)) return 0;
    const auto a = trace::dataAccess(record);
    if (!a) return 0;
    putOut(address, a->address);
    putOut(data, a->data);
    putOut(size, a->size);
    putOut(direction, a->direction);
    putOut(time, a->time);
    return 1;
}

int TraceViews::accessText(const std::int32_t* cycle, const char** line, const char** second, const char** time,
                           std::int32_t* direction) {
    if (!cycle) {
        errorState().raise(err::kBadCharacter, "IN2_GetRttAccessDataSeparate");
        return 0;
    }
    trace::TraceRecord record;
    if (!access_.fetch(*cycle, record)) return 0;
    const auto a = trace::dataAccess(record);
    if (!a) return 0;
    accessLine_ = trace::accessLine(*a);
    timeLine_ = timeText(a->time);
    // The second text is handed out as a valid pointer to an empty string.
    second_.clear();
    putOut(line, accessLine_.c_str());
    putOut(second, second_.c_str());
    putOut(time, timeLine_.c_str());
    putOut(direction, a->direction);
    return 1;
}

int TraceViews::load(std::int32_t passed, std::int32_t first, std::int32_t last, std::int32_t disassemblable,
                     const QelTraceRecord* records) {
    // An inverted range is refused before the count is formed, so the count below is at least 1.
    if (last < first) {
        errorState().raise(err::kOutsideTrace);
        return 0;
    }
    if (!records) {
        errorState().raise(err::kBadCharacter, "IN2_Set_rtt_data");
        return 0;
    }
    // The cache holds what 258 blocks can; the recorded range says so.
    const std::int64_t count = std::min<std::int64_t>(std::int64_t(last) - first + 1, trace::CycleCache::kMaxCycles);
    // The caller must supply at least this many records. A range of 10 to 19 copies 10; a longer
    // one than the cache holds keeps its beginning and drops the rest.
    std::vector<trace::TraceRecord> copy(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < copy.size(); ++i) {
        const auto& r = records[i];
        copy[i] = trace::TraceRecord{r.address, r.data, r.status, r.extra1, r.extra2, r.time};
    }
    // The last cycle is recomputed from the copied count, so the range matches the records even
    // when it was cut.
    access_.load(first, first + static_cast<std::int32_t>(count - 1), passed != 0, disassemblable != 0, copy);
    // Raised after the load, so that a listener finds the new cycles in place.
    t_.raise(event::kTraceAvailable);
    return 1;
}

}  // namespace qel::core::control
