// Writes the macro engine target's seeds into the folder named on its
// command line, beside the seeds already there: programs at the ends of the
// machine's memory and heap, each setting up one access and making it (each
// instruction and service that addresses memory at the last byte, the last
// word and one byte past), and a module with every section filled, whole
// and with each field of its table (macro_module_fields.h) at its edges, so
// that a bound one off is met by the first inputs tried.
#include "fuzz/macro_module_fields.h"
#include "fuzz/seed_folder.h"
#include "support/module_builder.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace qel::test::macro;

constexpr int kR0 = 0, kR1 = 1, kR2 = 2, kR3 = 3;
constexpr std::uint32_t kFrame = 0x30000;

struct Region {
    const char* name;
    std::uint32_t end;
};
constexpr Region kRegions[] = {{"memory", 0x40000}, {"heap", 0x80000000u + 16384}};

// One access: the bytes it spans and the code that makes it at `at`.
struct Access {
    std::string name;
    std::uint32_t width;
    std::function<void(Assembler&, std::uint32_t at)> emit;
};

void setRegister(Assembler& a, int reg, std::uint32_t value) { a.withImmediate(MOV, 4, Operand::r(reg), value); }

// A service n with its arguments as the caller leaves them below FP.
std::function<void(Assembler&, std::uint32_t)> service(std::uint32_t n,
                                                       std::function<std::vector<std::uint32_t>(std::uint32_t)> args) {
    return [n, args](Assembler& a, std::uint32_t at) {
        std::uint32_t slot = kFrame + 8;
        for (const std::uint32_t word : args(at)) {
            a.withImmediate(MOV, 4, Operand::absolute(slot), word);
            slot += 4;
        }
        setRegister(a, 5, kFrame);
        a.immediate(INT, 4, n);
    };
}

std::vector<Access> accesses() {
    std::vector<Access> table;
    for (const int size : {1, 4}) {
        const std::uint32_t width = std::uint32_t(size);
        const auto throughR1 = [size](std::function<void(Assembler&, int)> op) {
            return [size, op](Assembler& a, std::uint32_t at) {
                setRegister(a, kR1, at);
                op(a, size);
            };
        };
        const std::string unit = size == 1 ? "-byte" : "-word";
        const auto add = [&](const std::string& what, std::function<void(Assembler&, std::uint32_t)> emit) {
            table.push_back({what + unit, width, std::move(emit)});
        };
        add("load", throughR1([](Assembler& a, int s) { a.toRegister(MOV, s, kR0, Operand::at(kR1)); }));
        add("load-absolute", [size](Assembler& a, std::uint32_t at) { a.toRegister(MOV, size, kR0, Operand::absolute(at)); });
        add("load-displacement", [size](Assembler& a, std::uint32_t at) {
            setRegister(a, kR1, at - 0x10);
            a.toRegister(MOV, size, kR0, Operand::disp16(kR1, 0x10));
        });
        add("store", throughR1([](Assembler& a, int s) { a.withImmediate(MOV, s, Operand::at(kR1), 0x12345678); }));
        add("add", throughR1([](Assembler& a, int s) { a.withImmediate(ADD, s, Operand::at(kR1), 1); }));
        add("inc", throughR1([](Assembler& a, int s) { a.single(INC, s, Operand::at(kR1)); }));
        add("cmp", throughR1([](Assembler& a, int s) { a.withImmediate(CMP, s, Operand::at(kR1), 0); }));
        add("push-operand", throughR1([](Assembler& a, int s) { a.single(PUSH, s, Operand::at(kR1)); }));
        add("pop-operand", throughR1([](Assembler& a, int s) { a.single(POP, s, Operand::at(kR1)); }));
        add("jmp-through", throughR1([](Assembler& a, int s) { a.jump(JMP, s, Operand::disp16(kR1, 0)); }));
        add("call-through", throughR1([](Assembler& a, int s) { a.jump(CALL, s, Operand::disp16(kR1, 0)); }));
    }
    table.push_back({"push", 4, [](Assembler& a, std::uint32_t at) {
                         setRegister(a, 4, at + 4);
                         a.single(PUSH, 4, Operand::r(kR2));
                     }});
    table.push_back({"pop", 4, [](Assembler& a, std::uint32_t at) {
                         setRegister(a, 4, at);
                         a.single(POP, 4, Operand::r(kR2));
                     }});
    table.push_back({"call", 4, [](Assembler& a, std::uint32_t at) {
                         setRegister(a, 4, at + 4);
                         a.jump(CALL, 4, Operand::r(kR3));
                     }});
    table.push_back({"enter", 4, [](Assembler& a, std::uint32_t at) {
                         setRegister(a, 4, at + 4);
                         a.immediate(ENTER, 1, 0);
                     }});
    table.push_back({"ret", 4, [](Assembler& a, std::uint32_t at) {
                         setRegister(a, 5, at - 4);
                         a.plain(RET);
                     }});
    // Memory holds zeros, which run as NOPs up to the end.
    table.push_back({"fetch", 1, [](Assembler& a, std::uint32_t at) {
                         setRegister(a, kR3, at);
                         a.jump(JMP, 4, Operand::r(kR3));
                     }});
    table.push_back({"puts", 2, service(58, [](std::uint32_t at) { return std::vector<std::uint32_t>{at}; })});
    table.push_back({"service-argument", 4, [](Assembler& a, std::uint32_t at) {
                         setRegister(a, 5, at - 8);
                         a.immediate(INT, 4, 58);
                     }});
    table.push_back({"sprintf-buffer", 2, service(91, [](std::uint32_t at) { return std::vector<std::uint32_t>{at, 0x100}; })});
    table.push_back({"sprintf-format", 2, service(91, [](std::uint32_t at) { return std::vector<std::uint32_t>{0x2000, at}; })});
    table.push_back({"to-number", 4, service(98, [](std::uint32_t at) { return std::vector<std::uint32_t>{0x100, 10, at}; })});
    table.push_back({"date-time", 4, service(101, [](std::uint32_t at) { return std::vector<std::uint32_t>{at, 0, 0, 0, 0, 0, 0, 0}; })});
    table.push_back({"send-block", 16, service(54, [](std::uint32_t at) { return std::vector<std::uint32_t>{at, 16}; })});
    table.push_back({"receive-block", 16, service(55, [](std::uint32_t at) { return std::vector<std::uint32_t>{at, 16}; })});
    table.push_back({"read-target", 16, service(15, [](std::uint32_t at) { return std::vector<std::uint32_t>{0x100, 16, at}; })});
    table.push_back({"write-target", 16, service(16, [](std::uint32_t at) { return std::vector<std::uint32_t>{0x100, 16, at}; })});
    table.push_back({"read-target-units", 8, service(17, [](std::uint32_t at) { return std::vector<std::uint32_t>{0x100, 2, 4, at}; })});
    table.push_back({"write-target-units", 8, service(18, [](std::uint32_t at) { return std::vector<std::uint32_t>{0x100, 2, 4, at}; })});
    return table;
}

}  // namespace

// Every section with entries, every kind of type item, numbers four bytes
// wide so that each field can take its 32-bit edges.
Bytes everySection() {
    Assembler code;
    code.plain(NOP);
    code.plain(HALT);
    return ModuleBuilder()
        .numberWidth(4)
        .image(code.bytes())
        .triple("t", 1, 2, 3)
        .function("_main", 0x1000, 0x1001)
        .pairs("p", {{1, 2}, {3, 4}})
        .global("g", 0x2000, {{3}, {5, 4}, {1}})
        .global("macro_err", 0x2010, {{2}})
        .locals("main", {{"v", 8, {{5, 2}, {2}}}})
        .build();
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: macro_edge_seeds FOLDER\n");
        return 2;
    }
    qel::fuzz::SeedFolder seeds(argv[1], true);
    for (const Region& region : kRegions) {
        for (const Access& access : accesses()) {
            for (const bool past : {false, true}) {
                const std::uint32_t at = region.end - access.width + (past ? 1 : 0);
                Assembler code;
                access.emit(code, at);
                code.plain(HALT);
                seeds.write("memory-edge-" + std::string(region.name) + "-" + access.name + (past ? "-past" : "-last"),
                            ModuleBuilder().image(code.bytes()).build());
            }
        }
    }
    const Bytes module = everySection();
    seeds.write("module", module);
    qel::fuzz::writeFieldEdges(seeds, "module", module, qel::fuzz::macroModuleFields(module));
    return 0;
}
