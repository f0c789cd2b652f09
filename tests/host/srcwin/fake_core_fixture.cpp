/*
 * Builds a table of core functions whose answers come from one shared in-memory record. Tests
 * write to that record through fakeCore(), hand the table to the code under test, then read back
 * what its calls left there, such as counters, breaks set, errors and layouts. The functions
 * capture nothing and look at the record when called, so a test may change it after the table was
 * made. The record outlives a test, so it must be reset before the next one sets its own answers.
 */
#include "tests/host/srcwin/fake_core_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <cstdio>

namespace qel::test {

namespace {
FakeCore g_core;
// Holds the three texts of the last disassembled instruction: address, code, mnemonic. Callers get
// pointers into these strings, so the next call overwrites what they point to.
std::string g_text[3];
}  // namespace

FakeCore& fakeCore() { return g_core; }

// Assigning a fresh value puts each field back to its default in place, so references from
// fakeCore() stay good, while text pointers handed out earlier must not be used afterwards.
void resetFakeCore() { g_core = FakeCore{}; }

void useTickScene(const std::filesystem::path& folder, int lastLine) {
    resetFakeCore();
    std::ofstream out(folder / "scene.c");
    out << "int counter;\nvoid tick(void) {\n  x = count_max + 1;\n  a.b = 2;\n}\n";
    for (int i = 6; i <= lastLine; ++i) out << "/* " << i << " */\n";
    out.close();
    g_core.fullPath = (folder / "scene.c").string();
    g_core.objects = {{"tick", 0x100, 0x10F}, {"table", 0x200, 0x20F}};
    g_core.lineToAddr = {{3, 0x100}, {4, 0x104}};
    g_core.addrToLine = {{0x100, 3}, {0x104, 4}};
    for (std::uint32_t a = 0x100; a < 0x110; a += 4) g_core.instructionLength[a] = 4;
    for (std::uint32_t a = 0x200; a < 0x210; a += 2) g_core.instructionLength[a] = 2;
}

// The first object covering the address wins, both ends included: 0x10F is still in `tick`, 0x110
// is not. The pointer leads into `objects` and holds only until that vector or the name changes;
// null means no object.
const char* FakeCore::objectAt(std::uint32_t address) const {
    for (const auto& o : objects)
        if (address >= o.first && address <= o.last) return o.name.c_str();
    return nullptr;
}

qel::host::CoreFunctions fakeCoreFunctions() {
    qel::host::CoreFunctions f;
    f.ERR_SetErrID = [](std::uint32_t id) { g_core.errorId = id; };
    f.ERR_SetErrstr = [](std::int32_t, const char* text) { g_core.errorText = text ? text : ""; };
    f.ERR_SetErrdata = [](std::int32_t, std::uint32_t value) { g_core.errorValue = value; };
    f.SRCINFO_GetSrcFileFullPath = [](const char*, const char** path) {
        if (g_core.fullPath.empty()) return 0;
        *path = g_core.fullPath.c_str();
        return 1;
    };
    f.LOAD_LineToAddr = [](const char* file, std::uint32_t line, std::uint32_t* address) {
        // Counted and recorded before the lookup, so lines without code show up too; tests use
        // this to see which lines were asked for and how often.
        ++g_core.lineToAddrCalls;
        g_core.lineToAddrLines.push_back(line);
        auto it = g_core.lineToAddr.find(line);
        if (g_core.file != file || it == g_core.lineToAddr.end()) return std::int32_t{0};
        *address = it->second;
        return std::int32_t{1};
    };
    f.LOAD_AddrToLine = [](std::uint32_t address, std::uint16_t* line, const char** file) {
        auto it = g_core.addrToLine.find(address);
        if (it == g_core.addrToLine.end()) return std::int32_t{0};
        *line = static_cast<std::uint16_t>(it->second);
        *file = g_core.file.c_str();
        return std::int32_t{1};
    };
    f.LOAD_AddrToObj = [](std::uint32_t address) { return g_core.objectAt(address); };
    f.LOAD_GetFullPath = [](const char* file) -> const char* {
        return file && g_core.file == file && !g_core.fullPath.empty() ? g_core.fullPath.c_str() : nullptr;
    };
    // Tells only whether a scope is set: the answer is the fixed text `now`, not the scope's name.
    f.LOAD_GetNowObj = []() -> const char* { return g_core.scope.empty() ? nullptr : "now"; };
    f.LOAD_SetObjScope = [](const char* name) {
        g_core.scope = name ? name : "";
        return std::int32_t{1};
    };
    f.LOAD_SetAddrScope = [](std::uint32_t) { return std::int32_t{1}; };
    // Matches only an object's first address: in the tick scene 0x100 gives `tick`, while 0x104
    // gives null although LOAD_AddrToObj finds `tick` there.
    f.LOAD_ValToSym = [](std::int32_t, std::uint32_t value) -> const char* {
        for (const auto& o : g_core.objects)
            if (o.first == value) return o.name.c_str();
        return nullptr;
    };
    f.IN1_Get_mcu_info = [](std::int32_t number) {
        return number == 263 ? static_cast<std::int32_t>(g_core.highestAddress) : 0;
    };
    // The disassembler keeps the flags it was given.
    f.ASM2_SetMXFlag = [](std::uint32_t m, std::uint32_t x) {
        g_core.asmM = m;
        g_core.asmX = x;
        return 1;
    };
    f.IN1_Get_MX = [](std::int32_t* m, std::int32_t* x) {
        if (g_core.mxFails) return 0;
        *m = g_core.mFlag;
        *x = g_core.xFlag;
        return 1;
    };
    f.ASM2_GetMXFlag = [](std::uint32_t* m, std::uint32_t* x) {
        *m = g_core.asmM;
        *x = g_core.asmX;
        return 1;
    };
    // The address goes in and out: on success it is moved past the instruction, so repeated calls
    // walk forward until they reach an address with no entry. From 0x10C in the tick scene it
    // moves to 0x110, and the next call fails.
    f.ASM_MakeUnAsm = [](std::uint32_t* address, char** addressText, char** codeText,
                         char** instructionText) {
        auto it = g_core.instructionLength.find(*address);
        if (it == g_core.instructionLength.end()) return 0;
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%08X", *address);
        g_text[0] = buffer;
        g_text[1].clear();
        for (std::uint32_t i = 0; i < it->second; ++i) g_text[1] += "00";
        std::snprintf(buffer, sizeof buffer, "op%X", *address);
        g_text[2] = buffer;
        *addressText = g_text[0].data();
        *codeText = g_text[1].data();
        *instructionText = g_text[2].data();
        *address += it->second;
        return 1;
    };
    f.LOAD_IsLoading = [] { return std::int32_t{g_core.loading ? 1 : 0}; };
    f.IN1_GetStrBP = [](std::uint32_t address) -> const char* {
        auto it = g_core.marks.find(address);
        return it == g_core.marks.end() ? "-" : it->second.c_str();
    };
    f.IN1_IsBP = [](std::uint32_t address) { return g_core.passes.count(address) ? 1 : 0; };
    f.IN1_Get_BP_Pass = [](std::uint32_t address, std::uint32_t* count) {
        auto it = g_core.passes.find(address);
        if (it == g_core.passes.end()) return 0;
        *count = it->second;
        return 1;
    };
    // Looks with count() first, so that an address without a mark does not gain an empty one from
    // operator[]. A mark with a B anywhere in it gives 256; another mark or none gives 0.
    f.IN1_Search_BP = [](std::uint32_t address, std::int32_t* state) {
        *state = g_core.marks.count(address) && g_core.marks[address].find('B') != std::string::npos
                     ? 256
                     : 0;
        return 1;
    };
    f.IN1_Set_BP = [](std::uint32_t address) {
        if (g_core.setFails) return 0;
        g_core.marks[address] = "B";
        return 1;
    };
    f.IN1_Reset_BP = [](std::uint32_t address) {
        g_core.marks.erase(address);
        return 1;
    };
    f.IN1_Check_PB_Mem_Area = [](std::uint32_t address) { return g_core.outsideBreakArea.count(address) ? 0 : 1; };
    f.IN1_Check_Hbreak = [](std::uint32_t address) {
        g_core.hardwareBreakChecks.push_back(address);
        return g_core.hardwareBreak;
    };
    f.IN1_Set_YB = [](std::uint32_t address) {
        g_core.combinationBreaks.push_back(address);
        return 1;
    };
    f.IN1_Search_ADIB = [](std::uint32_t address, std::uint32_t* kind) {
        // The return value tells whether the search worked, and `kind` whether a break was found:
        // 300 or 0.
        if (g_core.addressInterruptSearchFails) return 0;
        *kind = g_core.addressInterrupts.count(address) ? 300u : 0u;
        return 1;
    };
    f.IN1_Set_ADIB = [](std::uint32_t address) {
        g_core.addressInterrupts.insert(address);
        return 1;
    };
    f.IN1_Reset_ADIB = [](std::uint32_t address) { return g_core.addressInterrupts.erase(address) ? 1 : 0; };
    f.IN1_Set_Hbreak = [](std::uint32_t event, std::uint32_t address) {
        if (g_core.hardwareSetFails) return 0;
        g_core.hardwareSets.emplace_back(event, address);
        return 1;
    };
    f.IN1_Get_service_info = [](std::int32_t number) {
        auto it = g_core.services.find(number);
        return it == g_core.services.end() ? std::int32_t{0} : it->second;
    };
    f.IN1_Get_cv_data = [](std::uint32_t start, std::uint32_t, std::uint32_t* first,
                           std::uint32_t* last, std::uint8_t* bits) {
        // Coverage is kept in groups of eight addresses, keyed by the first. Clearing the low
        // three bits finds the key: 0x10D gives 0x108, and the group reported is 0x108 to 0x10F.
        auto it = g_core.coverageBytes.find(start & ~7u);
        if (it == g_core.coverageBytes.end()) return 0;
        *first = start & ~7u;
        *last = *first + 7;
        *bits = it->second;
        return 1;
    };
    f.IN1_Get_PC = [](std::uint32_t* pc) {
        *pc = g_core.pc;
        return 1;
    };
    f.LOAD_SymToVal = [](std::int32_t, const char* name, std::uint32_t* value) {
        auto it = g_core.labels.find(name ? name : "");
        if (it == g_core.labels.end()) return std::int32_t{0};
        *value = it->second;
        return std::int32_t{1};
    };
    f.LOAD_NearAddrToLine = [](std::uint32_t address, std::uint16_t* line, const char** file) {
        // The lookup is exact, as in LOAD_AddrToLine; an address merely near one with a line finds
        // nothing.
        auto it = g_core.addrToLine.find(address);
        if (it == g_core.addrToLine.end()) return std::int32_t{0};
        *line = static_cast<std::uint16_t>(it->second);
        *file = g_core.file.c_str();
        return std::int32_t{1};
    };
    f.EVT_ChkLoadfile = [](const char** path, std::int32_t* kind) {
        *path = g_core.loadedFile.empty() ? nullptr : g_core.loadedFile.c_str();
        *kind = g_core.loadKind;
    };
    f.IN1_Reset = [] {
        ++g_core.resets;
        return 1;
    };
    f.ENV_GetAutoDownLoadType = [](std::int32_t* type) {
        *type = g_core.autoDownLoadType;
        return std::int32_t{1};
    };
    f.ENV_Write_MainLayout = [](std::int32_t src, std::int32_t disasm, std::int32_t mix) {
        g_core.layoutWritten = {src, disasm, mix};
        return std::int32_t{1};
    };
    f.ENV_Read_MainLayout = [](std::int32_t* src, std::int32_t* disasm, std::int32_t* mix) {
        // Fails until a layout has been written, since the vector starts empty; this also guards
        // the three reads below.
        if (g_core.layoutWritten.size() != 3) return std::int32_t{0};
        *src = g_core.layoutWritten[0];
        *disasm = g_core.layoutWritten[1];
        *mix = g_core.layoutWritten[2];
        return std::int32_t{1};
    };
    f.EXP_Eval = [](const char* text, int radix, int, std::uint32_t* value) {
        // Labels come before numbers, so a label spelled like a number, say `10`, gives its own
        // value.
        if (const auto label = g_core.labels.find(text); label != g_core.labels.end()) {
            *value = label->second;
            return 1;
        }
        char* end = nullptr;
        const unsigned long long v = std::strtoull(text, &end, radix);
        // Refuses empty text and text with anything left after the digits: in radix 16 `10g` stops
        // at g and fails. The cast below keeps the low 32 bits.
        if (!*text || *end) return 0;
        *value = std::uint32_t(v);
        return 1;
    };
    f.IN1_Set_cv_base = [] {
        if (g_core.coverageBaseFails) return 0;
        ++g_core.coverageBaseSets;
        return 1;
    };
    f.IN1_Set_cv_mode_append = [] { return 1; };
    f.SRCINFO_Edit_IncrementNumOfEdit = [] { return std::int32_t(++g_core.editing); };
    f.SRCINFO_Edit_DecrementNumOfEdit = [] { return std::int32_t(--g_core.editing); };
    f.SRCINFO_Edit_GetNumOfEdit = [] { return std::int32_t(g_core.editing); };
    f.SRCINFO_Edit_IsNotExistedEditMode = [] { return g_core.editing == 0 ? 1 : 0; };
    // A parsed name is its variable's entry; its answer carries the entry.
    f.CEXP_Get_Symbol_Node = [](const char* text, Symbol_Node_tag** node) {
        // Static nodes outlive the call, so the pointer handed back stays usable and deletion has
        // nothing to free. Variables beyond the sixteenth in name order are not found.
        static Symbol_Node_tag nodes[16];
        std::size_t i = 0;
        for (const auto& entry : g_core.variables) {
            if (i >= 16) break;
            if (entry.first == text) {
                // `kind` carries the entry's place in the map, from here through CEXP_Gen_Tree's
                // answer to CEXP_Print_Watch_DATA_SCRI, which steps to the same entry. The
                // variables must not change in between, or the place would name another entry.
                nodes[i].kind = std::int32_t(i);
                *node = &nodes[i];
                return 1;
            }
            ++i;
        }
        return 0;
    };
    f.CEXP_Delete_Symbol_Node = [](Symbol_Node_tag*) {};
    f.CEXP_Gen_Tree = [](Symbol_Node_tag* node, std::uint32_t) -> ANSWER_tag* {
        static ANSWER_tag answer;
        answer.kind = 0;
        answer.value = std::uint32_t(node->kind);
        return &answer;
    };
    f.CEXP_Print_Watch_DATA_SCRI = [](ANSWER_tag* answer, char* type, char* value, char*, int) {
        auto entry = g_core.variables.begin();
        std::advance(entry, answer->value);
        std::snprintf(type, 64, "%s", entry->second.first.c_str());
        std::snprintf(value, 64, "%s", entry->second.second.c_str());
        return std::int32_t{1};
    };
    f.LOAD_ChkSrcInfo = [] { return std::int32_t{1}; };
    f.SRCINFO_TimeStamp_SetCheckFlag = [] { ++g_core.timeStampChecks; };
    f.SRCINFO_TimeStamp_SetLoadFileInfo = [](const char* path, std::int32_t kind, std::int32_t) {
        // Kept as path, colon and kind, such as `a.abs:4`, so that a test can compare one string;
        // the third argument is dropped.
        g_core.loadInfo.push_back(std::string(path) + ":" + std::to_string(kind));
    };
    f.IN1_All_Reset_BP = [] {
        ++g_core.allBreaksReset;
        g_core.marks.clear();
        return 1;
    };
    return f;
}

}  // namespace qel::test
