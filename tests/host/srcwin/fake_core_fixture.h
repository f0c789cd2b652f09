// A core whose symbol-table, disassembler and error answers the tests set:
// a program of objects, each a range of addresses holding instructions of
// given lengths, and a source file whose lines map to addresses.
#pragma once

#include "host/frame/app/core_functions.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qel::test {

struct FakeObject {
    std::string name;
    std::uint32_t first = 0;
    std::uint32_t last = 0;  // inclusive
};

struct FakeCore {
    std::string file = "scene.c";         // the name the symbol tables know
    std::string fullPath;                 // empty: the file is not found
    std::map<std::uint32_t, std::uint32_t> lineToAddr;  // line -> address
    std::map<std::uint32_t, std::uint32_t> addrToLine;  // address -> line (exact)
    std::vector<FakeObject> objects;
    std::map<std::uint32_t, std::uint32_t> instructionLength;  // start -> bytes
    std::uint32_t highestAddress = 0x10000;
    std::int32_t lineToAddrCalls = 0;
    std::vector<std::uint32_t> lineToAddrLines;
    // The current error as set.
    std::uint32_t errorId = 0;
    std::string errorText;
    std::uint32_t errorValue = 0;
    std::string scope;  // last object scope set
    // Break marks by address ("-" where none), pass counts, breaks set.
    std::map<std::uint32_t, std::string> marks;
    std::map<std::uint32_t, std::uint32_t> passes;
    std::map<std::uint32_t, std::uint8_t> coverageBytes;  // group start -> bits
    bool loading = false;
    std::uint32_t pc = 0;
    std::map<std::string, std::uint32_t> labels;
    int allBreaksReset = 0;
    bool setFails = false;
    std::map<std::int32_t, std::int32_t> services;
    // The program file last loaded and its kind; resets; the reload kind;
    // the start layout written; the source time-stamp check requested.
    std::string loadedFile;
    std::int32_t loadKind = 4;
    int resets = 0;
    std::int32_t autoDownLoadType = 2;
    std::vector<std::int32_t> layoutWritten;
    int timeStampChecks = 0;
    std::vector<std::string> loadInfo;
    // Expressions: a hexadecimal number, or a label.
    int coverageBaseSets = 0;
    int editing = 0;  // source views in edit mode
    // C variables the expression evaluator knows: name -> (type, value).
    std::map<std::string, std::pair<std::string, std::string>> variables;
    bool coverageBaseFails = false;
    // The target's M and X flags; unreadable when mxFails.
    std::int32_t mFlag = 0;
    std::int32_t xFlag = 0;
    bool mxFails = false;
    // Hardware breaks: whether one is set, the sets asked (event, address),
    // a failing set.
    int hardwareBreak = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> hardwareSets;
    bool hardwareSetFails = false;
    // Addresses outside the software-break area, combination breaks set,
    // address-interrupt breaks set and whether looking one up fails.
    std::set<std::uint32_t> outsideBreakArea;
    std::vector<std::uint32_t> combinationBreaks;
    std::set<std::uint32_t> addressInterrupts;
    bool addressInterruptSearchFails = false;
    std::vector<std::uint32_t> hardwareBreakChecks;
    std::uint32_t asmM = 0;
    std::uint32_t asmX = 0;

    // The object names live here so that their pointers compare as the
    // symbol tables' do.
    const char* objectAt(std::uint32_t address) const;
};

// The one fake the table's functions answer from, reset by each test.
FakeCore& fakeCore();
void resetFakeCore();
qel::host::CoreFunctions fakeCoreFunctions();

// Resets the fake to the tick scene: scene.c in the folder, its lines 3 and
// 4 holding code at 0x100 and 0x104 in `tick` (0x100-0x10F) of 4-byte
// instructions; `table` (0x200-0x20F) of 2-byte ones has no lines. Lines 6
// to `lastLine` are comments.
void useTickScene(const std::filesystem::path& folder, int lastLine);

}  // namespace qel::test
