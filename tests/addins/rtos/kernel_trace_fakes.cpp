/*
 * Stands in for the trace core with plain data, so that analysis and settings can be tested
 * without a target. One static core holds symbols, memory words, recorded cycles and the trace
 * settings; small functions read and change it, and a table of pointers hands them to the code
 * under test. Functions that change settings or control the trace also log their name, which lets
 * a test check their order. A test resets the core, installs a kernel, supplies cycles built by
 * the record helpers and compares the resulting items as text.
 */
#include "tests/addins/rtos/kernel_trace_fakes.h"

#include "addins/rtos/kntrace/kernel_trace_core.h"
#include "core/target/trace/trace_record.h"

#include <cstring>

namespace qel::rtos::test {

namespace {

namespace bit = qel::core::trace::bit;

FakeTraceCore& core() { return fakeTraceCore(); }

// An unknown name returns 0 and leaves the value as it was, so removing a symbol from the map is
// enough to make a lookup fail.
std::int32_t symToVal(std::int32_t, const char* name, std::uint32_t* value) {
    const auto found = core().symbols.find(name);
    if (found == core().symbols.end()) return 0;
    *value = found->second;
    return 1;
}

// Serves four-byte values only. An address without a stored word reads as 0 and still succeeds, so
// a forgotten word shows up as a zero and not as a failed read.
int getMemEndian(std::uint32_t address, std::uint32_t count, std::uint32_t size, std::uint32_t* values) {
    if (size != 4) return 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto found = core().words.find(address + 4 * i);
        values[i] = found == core().words.end() ? 0 : found->second;
    }
    return 1;
}

// The last cycle is inclusive: 1000 cycles from number 50 end at 1049. An empty list counts as no
// trace, since it would otherwise end before it starts.
int getArea(std::int32_t* first, std::int32_t* last) {
    if (core().noTrace || core().cycles.empty()) return 0;
    *first = core().firstCycle;
    *last = core().firstCycle + static_cast<std::int32_t>(core().cycles.size()) - 1;
    return 1;
}

int getRttData(std::uint32_t n, QelTraceRecord* out) {
    // The subtraction is done in 64 signed bits so that a number before the first cycle turns
    // negative and is refused: 49 with a first cycle of 50 gives -1.
    const std::int64_t i = std::int64_t(n) - core().firstCycle;
    if (i < 0 || i >= static_cast<std::int64_t>(core().cycles.size())) return 0;
    // Counted only when a cycle is really delivered, so tests can tell whether a pass went back to
    // the core.
    ++core().cycleReads;
    *out = core().cycles[static_cast<std::size_t>(i)];
    return 1;
}

int getRm(char* v) { *v = core().rm; return 1; }
int setRm(char v) {
    core().calls.push_back("Rm");
    core().rm = v;
    return 1;
}
int getMode(std::int32_t* m) { *m = core().rpMode; return 1; }
int setMode(std::int32_t m) {
    core().calls.push_back("rp_mode");
    core().rpMode = m;
    return 1;
}
std::int32_t* eventRp() { return core().eventTable.data(); }
QelCombinationRecord* combiRp() { return &core().combination; }

int getCondition(char* a, char* b, char* c, std::int32_t* d, std::int32_t* e) {
    *a = core().condition[0];
    *b = core().condition[1];
    *c = core().condition[2];
    *d = core().masks[0];
    *e = core().masks[1];
    return 1;
}
int setCondition(char a, char b, char c, std::int32_t d, std::int32_t e) {
    core().calls.push_back("write_condition");
    core().condition[0] = a;
    core().condition[1] = b;
    core().condition[2] = c;
    core().masks[0] = d;
    core().masks[1] = e;
    return 1;
}

// Maps the event characters '0' to '5' to their 13 words behind the leading one: event '3' starts
// at 1 + 3 * 13 = 40. Another table or another character gives null, which the callers turn into a
// return of 0.
std::int32_t* entryOf(std::int32_t* table, std::uint32_t event) {
    if (table != core().eventTable.data() || event < '0' || event > '5') return nullptr;
    return table + 1 + (event - '0') * 13;
}

// An event entry stores what it was given: the two addresses, then the
// eight settings; reading it back gives them in the same places.
int setEvData(std::int32_t* table, std::uint32_t event, std::uint32_t first, std::uint32_t last, std::uint32_t v0,
              std::uint32_t v1, std::uint32_t v2, std::uint32_t v3, std::uint32_t v4, std::uint32_t v5,
              std::uint32_t v6, std::uint32_t v7) {
    std::int32_t* e = entryOf(table, event);
    if (!e) return 0;
    core().calls.push_back(std::string("ev_data ") + char(event));
    const std::uint32_t values[10] = {first, last, v0, v1, v2, v3, v4, v5, v6, v7};
    // Only ten of the entry's 13 words are written; the last three keep their values.
    for (int i = 0; i < 10; ++i) e[i] = static_cast<std::int32_t>(values[i]);
    return 1;
}

int getEvData(std::int32_t* table, std::uint32_t event, std::uint32_t* r0, std::uint32_t* r1, std::uint32_t* r2,
              std::uint32_t* r3, std::uint32_t* r4, std::uint32_t* r5, std::uint32_t* r6, std::uint32_t* r7,
              std::uint32_t* r8, std::uint32_t* r9) {
    const std::int32_t* e = entryOf(table, event);
    if (!e) return 0;
    // All ten pointers are written through, so the caller has to supply every one of them.
    std::uint32_t* out[10] = {r0, r1, r2, r3, r4, r5, r6, r7, r8, r9};
    for (int i = 0; i < 10; ++i) *out[i] = static_cast<std::uint32_t>(e[i]);
    return 1;
}

// Replaces the whole entry of 13 words, including the three that setEvData leaves alone.
int setEv(std::int32_t* table, std::uint32_t event, std::uint32_t v0, std::uint32_t v1, std::uint32_t v2,
          std::uint32_t v3, std::uint32_t v4, std::uint32_t v5, std::uint32_t v6, std::uint32_t v7, std::uint32_t v8,
          std::uint32_t v9, std::uint32_t v10, std::uint32_t v11, std::uint32_t v12) {
    std::int32_t* e = entryOf(table, event);
    if (!e) return 0;
    core().calls.push_back(std::string("ev ") + char(event));
    const std::uint32_t values[13] = {v0, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12};
    for (int i = 0; i < 13; ++i) e[i] = static_cast<std::int32_t>(values[i]);
    return 1;
}

// Packs the combination into 13 words: the logic at 0, the first six values at 1 to 6 and the
// second six at 7 to 12. Both arrays must hold six values.
int setEvCombi(QelCombinationRecord* record, std::uint32_t logic, std::uint32_t* first, std::uint32_t* second) {
    if (record != &core().combination) return 0;
    core().calls.push_back("ev_combi");
    record->logic[0] = static_cast<std::int32_t>(logic);
    for (int i = 0; i < 6; ++i) record->logic[1 + i] = static_cast<std::int32_t>(first[i]);
    for (int i = 0; i < 6; ++i) record->logic[7 + i] = static_cast<std::int32_t>(second[i]);
    return 1;
}

int setLogic(std::int32_t block, const std::int32_t* logic) {
    core().calls.push_back("Logic");
    core().logicBlock = block;
    // Copies 13 words whatever the block number, so the caller's array must be at least that long.
    std::memcpy(core().logic.data(), logic, sizeof(std::int32_t) * 13);
    return 1;
}

int rttStop() {
    core().calls.push_back("Rtt_Stop");
    return 1;
}
int rttClear() {
    core().calls.push_back("Rtt_Clear");
    return 1;
}
int rttRestart() {
    core().calls.push_back("Rtt_Restart");
    return 1;
}

std::int32_t getLang() { return core().lang; }
std::int32_t mcuInfo(std::int32_t) { return 6; }
int globalSym(std::int32_t, std::int32_t, const char**, std::uint32_t*) { return 0; }

QelTraceRecord record(std::uint32_t address, std::uint32_t data, std::uint16_t status, double time) {
    // Value-initialized so that the fields not set here are zero and cannot disturb how a cycle is
    // classed.
    QelTraceRecord r{};
    r.address = address;
    r.data = data;
    r.status = status;
    r.time = time;
    return r;
}

}  // namespace

FakeTraceCore& fakeTraceCore() {
    static FakeTraceCore fake;
    return fake;
}

// Assigns over the one static object instead of making a new one, so references taken earlier stay
// valid and see the fresh state.
void resetFakeTraceCore() { fakeTraceCore() = FakeTraceCore{}; }

RtosCoreFunctions FakeTraceCore::functions() const {
    RtosCoreFunctions f;
    f.LOAD_SymToVal = &symToVal;
    f.IN1_Get_Mem_Endian = &getMemEndian;
    f.IN1_Get_mcu_info = &mcuInfo;
    f.ENV_Get_LANG = &getLang;
    // The three time functions are the global ones and not fakes, so times in messages and limits
    // go through the real conversions.
    f.IN2_Get_rtt_time_str = &::IN2_Get_rtt_time_str;
    f.IN2_convert_time = &::IN2_convert_time;
    f.IN2_reverse_convert_time = &::IN2_reverse_convert_time;
    f.IN2_Rtt_Stop = &rttStop;
    f.IN2_Rtt_Clear = &rttClear;
    f.IN2_Rtt_Restart = &rttRestart;
    f.IN2_Get_rtt_area = &getArea;
    f.IN2_Get_rtt_data = asBound<decltype(f.IN2_Get_rtt_data)>(&getRttData);
    f.IN2_Get_Rm = &getRm;
    f.IN2_Set_Rm = &setRm;
    f.IN2_Get_rp_mode = &getMode;
    f.IN2_Set_rp_mode = &setMode;
    f.IN3_Get_Event_RP = &eventRp;
    f.IN2_Get_Combi_RP = &combiRp;
    f.IN2_Get_rtt_write_condition = &getCondition;
    f.IN2_Set_rtt_write_condition = &setCondition;
    f.IN2_Set_ev_data = &setEvData;
    f.IN2_Get_ev_data = &getEvData;
    f.IN2_Set_ev = asBound<decltype(f.IN2_Set_ev)>(&setEv);
    f.IN2_Set_ev_combi = asBound<decltype(f.IN2_Set_ev_combi)>(&setEvCombi);
    f.IN2_Set_Logic = &setLogic;
    (void)globalSym;
    return f;
}

// Fills in only symbols and memory; cycles and trace settings stay as they are.
void FakeTraceCore::installKernel(std::uint32_t tasks) {
    // Replaces the whole map, so symbols a test added before this call are gone.
    symbols = {{"__RUNtsk", kRunTsk},       {"__SYS_TRC", kSysTrc},       {"__TCB_stat", kTcbStat},
               {"__NUM_TSK", tasks},        {"__INT_VECTOR", kIntVector}, {"__D_TCB_ENT", kTcbEntries}};
    // Every vector gets a different address, so a message can be traced back to its vector: number
    // 20 points to 0x10140.
    for (std::uint32_t n = 0; n < 64; ++n) words[kIntVector + 4 * n] = 0x10000 + 0x10 * n;
    for (std::uint32_t k = 0; k < 9; ++k) words[0xFFFFDC + 4 * k] = 0x20000 + 0x10 * k;
    // Task numbers start at 1 but the table at 0, so task 1 is the first entry, with address
    // 0x30100.
    for (std::uint32_t id = 1; id <= tasks; ++id) words[kTcbEntries + 4 * (id - 1)] = 0x30000 + 0x100 * id;
}

QelTraceRecord vectorRead(std::uint32_t address, double time) { return record(address, 0, bit::kBusKind, time); }

QelTraceRecord byteWrite(std::uint32_t address, std::uint32_t value, double time) {
    // The byte-bus bit is what sets this apart from a word write; the same address can then mean a
    // code word or, with a zero byte, the end of a call.
    return record(address, value & 0xFF, bit::kWrite | bit::kByteBus, time);
}

QelTraceRecord wordWrite(std::uint32_t address, std::uint32_t value, double time) {
    return record(address, value & 0xFFFF, bit::kWrite, time);
}

// Builds the read of a vector's second word, the one that counts as entry. Numbers from 100 select
// the fixed vectors: 108 gives 0xFFFFDC + 32 + 2 = 0xFFFFFE.
QelTraceRecord enterVector(std::uint32_t vector, double time) {
    if (vector >= 100) return vectorRead(0xFFFFDC + 4 * (vector - 100) + 2, time);
    return vectorRead(kIntVector + 4 * vector + 2, time);
}

// Turns the items into one line, in list order and separated by blanks, so a test can compare a
// whole analysis at once. A call with the words 1 and 2 becomes "C1:1,2", and an empty list gives
// an empty text.
std::string itemsText(const AnalysisItemList& list) {
    std::string text;
    for (ItemPosition p = list.HeadPosition(); p;) {
        // Also moves the position on, which is why the loop header has no step of its own.
        const AnalysisItem item = list.NextItem(p);
        if (!text.empty()) text += ' ';
        if (item.kind == kContextSegmentItem) {
            text += std::to_string(item.segment->switchType) + ">" + std::to_string(item.segment->to.kind) + "/" +
                    std::to_string(item.segment->to.id);
        } else if (item.kind == kTaskStateItem) {
            text += "S" + std::to_string(item.state->task.id) + "=" + std::to_string(item.state->status);
        } else {
            text += "C" + std::to_string(item.call->sequence) + ":";
            for (std::uint32_t w = 0; w < item.call->wordCount; ++w)
                text += (w ? "," : "") + std::to_string(item.call->words[w]);
        }
    }
    return text;
}

}  // namespace qel::rtos::test
