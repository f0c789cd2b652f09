/*
 * Generates the responder's assembler text as pairs of label and line, and hands it to the
 * caller's assembler callback in two full passes. `program` is called afresh for each pass with
 * the label addresses the pass before it found, so the second pass writes the jumps again with
 * their real targets. The options choose which blocks the text contains, while the loop, the come
 * places and the handler are there in any case. The addresses found in the last pass become the
 * returned `Responder`.
 */
#include "tests/support/kernel_image/kernel_responder.h"

#include <cstdio>
#include <vector>

namespace qel::test {
namespace {

// Cuts the value to 24 bits and prints six digits between a leading 0 and the suffix H. The 0
// keeps a number such as 0FFFFDCH from starting with a letter; 0x6C becomes 000006CH.
std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0%06XH", value & 0xFFFFFF);
    return text;
}

// One pass: the lines with the labels' addresses as known so far.
// A label not placed yet stands at the start, which every jump reaches.
std::vector<std::pair<std::string, std::string>> program(const ResponderAddresses& k, const ResponderOptions& o,
                                                         std::uint32_t start,
                                                         const std::map<std::string, std::uint32_t>& at) {
    const auto place = [&at, start](const char* name) {
        const auto found = at.find(name);
        return hex(found == at.end() ? start : found->second);
    };
    // Task identifiers start at 1, so the base is one byte lower: with the table at 0x4120, task 2
    // is reached as 0x411F + 2 = 0x4121.
    const std::string status = hex(k.taskStatus - 1);  // indexed by the task identifier
    std::vector<std::pair<std::string, std::string>> lines{
        {"loop", "OR.B #80H," + hex(k.debugMode)},
    };
    if (o.answers) {
        // The error code is stored before bit 0 is cleared, so whoever waits for that bit finds
        // the answer in place. The store overwrites word 0, the request code, which is why `act`
        // has to run before it.
        const std::vector<std::pair<std::string, std::string>> serve{
            {"", "MOV.B " + hex(k.debugMode) + ",R0L"},
            {"", "AND.B #01H,R0L"},
            {"", "JEQ " + place("idle")},
            {"answer", "MOV.W #" + hex(o.error) + "," + hex(k.requestBlock)},
            {"", "AND.B #0FEH," + hex(k.debugMode)},
        };
        // A kernel that refuses the call leaves the task as it was.
        const std::vector<std::pair<std::string, std::string>> act{
            {"", "MOV.W " + hex(k.requestBlock) + ",R0"},
            {"", "MOV.L #0,A0"},
            {"", "MOV.B " + hex(k.requestBlock + 8) + ",R1L"},
            {"", "MOV.B #0,R1H"},
            {"", "MOV.W R1,A0"},
            {"", "CMP.W #6CH,R0"},
            {"", "JNE " + place("run")},
            {"", "OR.B #40H," + status + "[A0]"},
            {"", "JMP.A " + place("answer")},
            {"run", "CMP.W #6EH,R0"},
            {"", "JNE " + place("answer")},
            {"", "AND.B #0BFH," + status + "[A0]"},
        };
        // The two closing lines of `serve`, from the label `answer` on, are held back so that
        // `act` can go between the test of bit 0 and the answer.
        const auto answer = serve.end() - 2;
        lines.insert(lines.end(), serve.begin(), answer);
        if (o.error == 0) lines.insert(lines.end(), act.begin(), act.end());
        lines.insert(lines.end(), answer, serve.end());
    }
    // The offset 12 in the handler is the size of the registers PUSHM saves; a change to that list
    // must change the offset and the POPM too.
    const std::vector<std::pair<std::string, std::string>> rest{
        {"idle", "NOP"},
        {"come1", "ADD.W #1,R3"},
        {"come2", "ADD.W #1,R3"},
        {"come3", "NOP"},
        {"", "JMP.A " + place("loop")},
        // The interrupted program counter lies above the saved registers.
        {"handler", "PUSHM R0,R1,A0,A1"},
        {"", "STC ISP,A1"},
        {"", "MOV.L 12[A1],A0"},
        {"", "MOV.L A0," + hex(k.suspendedPc)},
        {"", "MOV.L #0,A0"},
        {"", "MOV.B " + hex(k.breakTask) + ",R1L"},
        {"", "MOV.B #0,R1H"},
        {"", "MOV.W R1,A0"},
        {"", "OR.B #40H," + status + "[A0]"},
        {"", "POPM R0,R1,A0,A1"},
        {"", "REIT"},
    };
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
}

}  // namespace

std::optional<Responder> assembleResponder(std::uint32_t at, const ResponderAddresses& kernel,
                                           const ResponderOptions& options, const AssembleLine& assemble,
                                           std::string& failedLine) {
    std::map<std::string, std::uint32_t> labels;
    // Every jump has one size whatever its distance, so the first pass's
    // addresses hold.
    for (int pass = 0; pass < 2; ++pass) {
        std::uint32_t address = at;
        std::map<std::string, std::uint32_t> found;
        for (const auto& [label, line] : program(kernel, options, at, labels)) {
            // Noted before the callback moves the address on, so a label names the first byte of
            // its own line.
            if (!label.empty()) found[label] = address;
            if (!assemble(address, line)) {
                failedLine = line;
                return std::nullopt;
            }
        }
        // No line carries this label; it is the address left after the last line.
        found["end"] = address;
        labels = found;
    }
    Responder r;
    r.loop = labels.at("loop");
    r.handler = labels.at("handler");
    r.end = labels.at("end");
    for (const char* name : {"come1", "come2", "come3"}) r.labels[name] = labels.at(name);
    return r;
}

}  // namespace qel::test
