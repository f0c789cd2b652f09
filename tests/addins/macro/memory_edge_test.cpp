// Every instruction and service that addresses a program's memory, at the
// end of the memory and of the heap: the access that ends on the last byte
// works, the one that reaches one byte further stops the program with the
// machine's message, and nothing outside either is read or written (the
// sanitized build of this test checks that, byte for byte).
#include "support/engine_fixture.h"

#include "addins/macro/engine/core_functions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Its own namespace: the test programs compile their files in batches.
namespace qel::test::macro::memory_edges {
namespace {

using qel::macro::FP;
using qel::macro::PC;
using qel::macro::R0;
using qel::macro::R1;
using qel::macro::R2;
using qel::macro::R3;
using qel::macro::SP;

struct Region {
    const char* name;
    // The first address past it.
    std::uint32_t end;
    const char* message;
};

// Heap addresses carry kHeapBit, so the heap's end is that bit plus its size, while memory counts
// from 0.
constexpr Region kRegions[] = {
    {"memory", qel::macro::kMemorySize, "Too large address\n"},
    {"heap", qel::macro::kHeapBit + qel::macro::kHeapSize, "Too large heap address\n"},
};

// Bytes an access finds or leaves: 0xA0, 0xA1, ...
Bytes pattern(std::size_t count) {
    Bytes bytes(count);
    // No two of the 16 bytes used at most are alike and none is zero, so a shifted, swapped or
    // skipped byte shows up in the comparison.
    for (std::size_t i = 0; i < count; ++i) bytes[i] = std::uint8_t(0xA0 + i);
    return bytes;
}

// The first bytes of the pattern read as one number, low byte first: 0xA0 for size 1 and
// 0xA3A2A1A0 for size 4. The size must not exceed 4, since a shift by 32 on a 32-bit value is
// undefined.
std::uint32_t patternValue(std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= std::uint32_t(0xA0 + i) << (8 * i);
    return value;
}

Bytes wordBytes(std::uint32_t value) {
    return {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16), std::uint8_t(value >> 24)};
}

Bytes assemble(const std::function<void(Assembler&)>& emit) {
    Assembler code;
    emit(code);
    return code.bytes();
}

// Where a service finds its arguments, and spare room for its texts.
constexpr std::uint32_t kFrame = 0x30000;
// Lies clear of the code at 0x1000 and the frame at 0x30000, so a short text put here disturbs
// neither.
constexpr std::uint32_t kSpare = 0x2000;
constexpr std::uint32_t kTargetAddress = 0x100;

// What the block services and the target functions exchanged.
Bytes& exchanged() {
    // The functions set by Bench capture nothing, so what they were handed goes through this one
    // static. Each new Bench empties it; otherwise the block left by an earlier case could pass
    // for the one expected now.
    static Bytes bytes;
    return bytes;
}

// One machine with the code under test at 0x1000 (then a HALT), recording
// ports and a core and transport that move the pattern.
class Bench {
public:
    // The core functions go into the ports before loading. The transport functions and FP belong
    // to the loaded machine, so they can only be set after loadMachine has returned.
    explicit Bench(const Bytes& code) {
        exchanged().clear();
        core_.IN1_Get_Mem = [](std::uint32_t, std::uint32_t count, std::uint8_t* out) {
            const Bytes bytes = pattern(count);
            std::copy(bytes.begin(), bytes.end(), out);
            return 1;
        };
        core_.IN1_Put_Mem = [](std::uint32_t, std::uint32_t count, const std::uint8_t* in) {
            exchanged().assign(in, in + count);
            return 1;
        };
        // Fills count words, not bytes: 0xA3A2A1A0, then 0xA3A2A1A1 and so on, so that the order
        // of the words can be checked too.
        core_.IN1_Get_Mem_Endian = [](std::uint32_t, std::uint32_t count, std::uint32_t, std::uint32_t* out) {
            for (std::uint32_t i = 0; i < count; ++i) out[i] = patternValue(4) + i;
            return 1;
        };
        // Flattens the words to bytes, low byte first, so the result can be compared with
        // pattern() just like a plain block.
        core_.IN1_Put_Mem_Endian = [](std::uint32_t, std::uint32_t count, std::uint32_t, const std::uint32_t* in) {
            exchanged().clear();
            for (std::uint32_t i = 0; i < count; ++i) {
                const Bytes word = wordBytes(in[i]);
                exchanged().insert(exchanged().end(), word.begin(), word.end());
            }
            return 1;
        };
        // The ports keep the address of this member, so a Bench has to stay where it was built.
        ports.ports.core = &core_;
        Bytes image = code;
        image.push_back(std::uint8_t(HALT << 2));
        image.resize(image.size() + 16, 0);
        machine = loadMachine(ports, ModuleBuilder().image(image).build());
        auto& f = machine->functions();
        f.COM_SendBlock = [](const char* data, int length) {
            exchanged().assign(data, data + length);
            return 1;
        };
        f.COM_ReceiveBlock = [](char* buffer, int length) {
            const Bytes bytes = pattern(std::size_t(length));
            std::copy(bytes.begin(), bytes.end(), buffer);
            return 1;
        };
        f.COM_Return_data_size = [](int* count) {
            *count = 0;
            return 1;
        };
        f.COM_GetLastError = [] { return std::int32_t(0); };
        registers()[FP] = kFrame;
    }

    std::array<std::uint32_t, 7>& registers() { return machine->state().registers; }
    // Only where the machine has memory: the bytes past its end stay untouched.
    void put(std::uint32_t at, const Bytes& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const std::uint32_t address = at + std::uint32_t(i);
            // Skips what lies outside instead of leaving it to WriteMemory. In the case one byte
            // past the end, a word at end - 3 has three bytes inside and they are written; the
            // fourth would address end itself, and the machine must meet that only in the step
            // under test.
            if (MacroMachine::validAddress(address)) machine->WriteMemory(address, bytes[i], 1);
        }
    }
    void putWord(std::uint32_t at, std::uint32_t value) { put(at, wordBytes(value)); }
    void putText(std::uint32_t at, const std::string& text) {
        put(at, Bytes(text.begin(), text.end()));
        // The terminator is put separately, so a text whose last letter is on the region's last
        // byte stays without one, and a reader has to run past the end.
        put(at + std::uint32_t(text.size()), {0});
    }
    // The words a service takes, as its caller pushed them.
    void arguments(const std::vector<std::uint32_t>& words) {
        // FP points at the saved frame pointer with the return address above it, so the first
        // argument starts 8 bytes up. FP must already have its final value when this is called.
        std::uint32_t at = registers()[FP] + 8;
        for (const std::uint32_t word : words) {
            putWord(at, word);
            at += 4;
        }
    }
    std::uint32_t read(std::uint32_t at, int size) { return machine->ReadMemory(at, size); }

    // Declared before the machine, which uses it, so the machine is destroyed first.
    RecordingPorts ports;
    std::unique_ptr<MacroMachine> machine;

private:
    qel::macro::CoreFunctions core_{};
};

// One access: its code (one instruction) for an access at `at`, what it
// needs in place before it runs, and what it did when it worked.
struct Access {
    std::string name;
    // Bytes from `at` on that the access spans.
    std::uint32_t width;
    // Gets the address because an absolute operand carries it inside the instruction; the others
    // take it from a register set in setUp. Empty bytes are fine when setUp places the instruction
    // itself.
    std::function<Bytes(std::uint32_t at)> code;
    // Runs in both cases, at the end and one byte past it, so it has to cope with an access that
    // only partly fits.
    std::function<void(Bench&, std::uint32_t at)> setUp;
    std::function<void(Bench&, std::uint32_t at)> worked;
};

Bytes service(std::uint32_t n) {
    return assemble([n](Assembler& a) { a.immediate(INT, 1, n); });
}

// Covers instructions whose operand names the memory, for a size of 1 or 4. Both matter: a byte
// may sit on the last address, while a word has to start at least four bytes before the end.
void addOperandAccesses(std::vector<Access>& table, int size) {
    const std::uint32_t width = std::uint32_t(size);
    const std::string unit = size == 1 ? " (byte)" : " (word)";
    const std::uint32_t value = patternValue(width);
    const auto patternAt = [width](Bench& b, std::uint32_t at) { b.put(at, pattern(width)); };
    // Compares all of R0, so a byte load must give 0xA0 and not the sign-extended 0xFFFFFFA0.
    const auto loaded = [value](Bench& b, std::uint32_t) { EXPECT_EQ(b.registers()[R0], value); };
    table.push_back({"MOV loads through a register" + unit, width,
                     [size](std::uint32_t) { return assemble([&](Assembler& a) { a.toRegister(MOV, size, R0, Operand::at(R1)); }); },
                     [patternAt](Bench& b, std::uint32_t at) {
                         patternAt(b, at);
                         b.registers()[R1] = at;
                     },
                     loaded});
    table.push_back({"MOV loads from an absolute address" + unit, width,
                     [size](std::uint32_t at) {
                         return assemble([&](Assembler& a) { a.toRegister(MOV, size, R0, Operand::absolute(at)); });
                     },
                     patternAt, loaded});
    table.push_back({"MOV loads at a 16-bit displacement" + unit, width,
                     [size](std::uint32_t) {
                         return assemble([&](Assembler& a) { a.toRegister(MOV, size, R0, Operand::disp16(R1, 0x10)); });
                     },
                     [patternAt](Bench& b, std::uint32_t at) {
                         patternAt(b, at);
                         b.registers()[R1] = at - 0x10;
                     },
                     loaded});
    table.push_back({"MOV loads at a 32-bit displacement" + unit, width,
                     [size](std::uint32_t) {
                         return assemble([&](Assembler& a) { a.toRegister(MOV, size, R0, Operand::disp32(R1, -0x100)); });
                     },
                     [patternAt](Bench& b, std::uint32_t at) {
                         patternAt(b, at);
                         // The base alone lies beyond the region's end, and the displacement of
                         // -0x100 brings it back. The limit therefore has to apply to the sum, not
                         // to the register.
                         b.registers()[R1] = at + 0x100;
                     },
                     loaded});
    const auto holds = [width](std::uint32_t expected) {
        return [width, expected](Bench& b, std::uint32_t at) { EXPECT_EQ(b.read(at, int(width)), expected); };
    };
    const auto throughR1 = [patternAt](Bench& b, std::uint32_t at) {
        patternAt(b, at);
        b.registers()[R1] = at;
    };
    table.push_back({"MOV stores" + unit, width,
                     [size, value](std::uint32_t) {
                         return assemble([&](Assembler& a) { a.withImmediate(MOV, size, Operand::at(R1), value); });
                     },
                     [](Bench& b, std::uint32_t at) { b.registers()[R1] = at; }, holds(value)});
    // Keeps the expected result to the operand's size: 0xA0 + 2 gives 0xA2 for a byte, 0xA3A2A1A0
    // + 2 gives 0xA3A2A1A2 for a word.
    const std::uint32_t mask = size == 1 ? 0xFF : 0xFFFFFFFF;
    table.push_back({"ADD reads and writes memory" + unit, width,
                     [size](std::uint32_t) { return assemble([&](Assembler& a) { a.withImmediate(ADD, size, Operand::at(R1), 2); }); },
                     throughR1, holds((value + 2) & mask)});
    table.push_back({"INC reads and writes memory" + unit, width,
                     [size](std::uint32_t) { return assemble([&](Assembler& a) { a.single(INC, size, Operand::at(R1)); }); },
                     throughR1, holds((value + 1) & mask)});
    // CMP stores no result, so the read shows through Z: it is set only if the memory held exactly
    // the expected value.
    table.push_back({"CMP reads memory" + unit, width,
                     [size, value](std::uint32_t) {
                         return assemble([&](Assembler& a) { a.withImmediate(CMP, size, Operand::at(R1), value); });
                     },
                     throughR1,
                     [](Bench& b, std::uint32_t) { EXPECT_EQ(b.machine->state().flags[qel::macro::FlagZ], 1); }});
    table.push_back({"PUSH of a memory operand" + unit, width,
                     [size](std::uint32_t) { return assemble([&](Assembler& a) { a.single(PUSH, size, Operand::at(R1)); }); },
                     [throughR1](Bench& b, std::uint32_t at) {
                         throughR1(b, at);
                         // Moves the stack well inside memory, so the operand is the only access
                         // at the edge. With the SP set at loading, the push would land on the
                         // last word of memory, where the operand of the memory case lies.
                         b.registers()[SP] = 0x3FF00;
                     },
                     [value](Bench& b, std::uint32_t) { EXPECT_EQ(b.read(b.registers()[SP], 4), value); }});
    // The stack gives a whole word, 0xA3A2A1A0, and the byte form stores just its low byte 0xA0; a
    // wider store would run past the end.
    table.push_back({"POP into memory" + unit, width,
                     [size](std::uint32_t) { return assemble([&](Assembler& a) { a.single(POP, size, Operand::at(R1)); }); },
                     [](Bench& b, std::uint32_t at) {
                         b.registers()[R1] = at;
                         b.registers()[SP] = 0x3FF00;
                         b.putWord(0x3FF00, patternValue(4));
                     },
                     holds(value)});
    // Through an operand of size S at a displacement (a whole word through
    // a register alone).
    for (const Opcode op : {JMP, CALL}) {
        const std::string name = std::string(op == JMP ? "JMP" : "CALL") + " takes its target from memory" + unit;
        table.push_back({name, width,
                         [size, op](std::uint32_t) {
                             return assemble([&](Assembler& a) {
                                 a.jump(op, size, size == 1 ? Operand::disp16(R1, 0) : Operand::at(R1));
                             });
                         },
                         [size](Bench& b, std::uint32_t at) {
                             b.registers()[R1] = at;
                             b.registers()[SP] = 0x3FF00;
                             // A byte target can only reach the first 256 addresses, hence 0x40
                             // here and 0x2000 for a word. Nothing has to be at the target, as the
                             // test stops after one step.
                             if (size == 1) b.put(at, {0x40});
                             else b.putWord(at, 0x2000);
                         },
                         [size](Bench& b, std::uint32_t) {
                             EXPECT_EQ(b.registers()[PC], size == 1 ? 0x40u : 0x2000u);
                         }});
    }
}

std::vector<Access> accesses() {
    std::vector<Access> table;
    addOperandAccesses(table, 1);
    addOperandAccesses(table, 4);
    const std::uint32_t word = patternValue(4);
    // The stack, wherever SP and FP point.
    table.push_back({"PUSH", 4, [](std::uint32_t) { return assemble([](Assembler& a) { a.single(PUSH, 4, Operand::r(R2)); }); },
                     [word](Bench& b, std::uint32_t at) {
                         // PUSH lowers SP by 4 before it writes, so SP starts one word above the
                         // address to be hit. For the last word that is the region's end itself,
                         // which must be allowed as long as nothing is accessed there.
                         b.registers()[SP] = at + 4;
                         b.registers()[R2] = word;
                     },
                     [word](Bench& b, std::uint32_t at) { EXPECT_EQ(b.read(at, 4), word); }});
    table.push_back({"POP", 4, [](std::uint32_t) { return assemble([](Assembler& a) { a.single(POP, 4, Operand::r(R2)); }); },
                     [word](Bench& b, std::uint32_t at) {
                         b.registers()[SP] = at;
                         b.putWord(at, word);
                     },
                     [word](Bench& b, std::uint32_t at) {
                         EXPECT_EQ(b.registers()[R2], word);
                         EXPECT_EQ(b.registers()[SP], at + 4);
                     }});
    table.push_back({"CALL pushes its return address", 4,
                     [](std::uint32_t) { return assemble([](Assembler& a) { a.jump(CALL, 4, Operand::r(R3)); }); },
                     [](Bench& b, std::uint32_t at) {
                         b.registers()[SP] = at + 4;
                         b.registers()[R3] = 0x2000;
                     },
                     [](Bench& b, std::uint32_t at) {
                         // CALL through a register is two bytes long, so the return address is
                         // 0x1002.
                         EXPECT_EQ(b.read(at, 4), 0x1002u);
                         EXPECT_EQ(b.registers()[PC], 0x2000u);
                     }});
    table.push_back({"ENTER pushes the frame pointer", 4,
                     [](std::uint32_t) { return assemble([](Assembler& a) { a.immediate(ENTER, 1, 0); }); },
                     [](Bench& b, std::uint32_t at) {
                         // The old FP is stored at SP - 4, and that address then becomes the new
                         // FP. The immediate of 0 reserves no room, leaving the push as the only
                         // access to the stack.
                         b.registers()[SP] = at + 4;
                         b.registers()[FP] = 0x1234;
                     },
                     [](Bench& b, std::uint32_t at) {
                         EXPECT_EQ(b.read(at, 4), 0x1234u);
                         EXPECT_EQ(b.registers()[FP], at);
                     }});
    table.push_back({"RET pops the frame pointer and the return address", 4,
                     [](std::uint32_t) { return assemble([](Assembler& a) { a.plain(RET); }); },
                     [](Bench& b, std::uint32_t at) {
                         // RET takes the stack position from FP, so SP needs no value here. It
                         // pops the saved FP from at - 4 and then the return address from the word
                         // after it; only that second word touches the edge.
                         b.registers()[FP] = at - 4;
                         b.putWord(at - 4, 0x5678);
                         b.putWord(at, 0x2000);
                     },
                     [](Bench& b, std::uint32_t) {
                         EXPECT_EQ(b.registers()[FP], 0x5678u);
                         EXPECT_EQ(b.registers()[PC], 0x2000u);
                     }});
    // The instructions themselves, run from the end.
    const auto runFrom = [](Bytes instruction) {
        // The instruction is held by value, because the returned function runs long after runFrom
        // has ended. One byte past the end, put() leaves the last instruction byte out and the
        // fetch has to hit the limit.
        return [instruction](Bench& b, std::uint32_t at) {
            b.put(at, instruction);
            b.registers()[PC] = at;
        };
    };
    // After the last byte PC equals the region's end. That alone is no error; fetching from there
    // is, which the case one byte further shows.
    table.push_back({"an instruction's byte", 1, [](std::uint32_t) { return Bytes{}; }, runFrom({std::uint8_t(NOP)}),
                     [](Bench& b, std::uint32_t at) { EXPECT_EQ(b.registers()[PC], at + 1); }});
    const Bytes smm = assemble([](Assembler& a) { a.immediate(SMM, 4, 0x7654321); });
    table.push_back({"an instruction's 32-bit immediate", std::uint32_t(smm.size()), [](std::uint32_t) { return Bytes{}; },
                     runFrom(smm), [](Bench& b, std::uint32_t) { EXPECT_EQ(b.machine->state().SmmValue, 0x7654321); }});
    // Six bytes, the last four holding the address. The operand itself lies at kSpare, so only the
    // fetch of the field comes near the edge.
    const Bytes absolute = assemble([](Assembler& a) { a.toRegister(MOV, 4, R0, Operand::absolute(kSpare)); });
    table.push_back({"an instruction's address field", std::uint32_t(absolute.size()),
                     [](std::uint32_t) { return Bytes{}; },
                     [runFrom, absolute, word](Bench& b, std::uint32_t at) {
                         b.putWord(kSpare, word);
                         runFrom(absolute)(b, at);
                     },
                     [word](Bench& b, std::uint32_t) { EXPECT_EQ(b.registers()[R0], word); }});
    // Services: their arguments, texts, words and blocks.
    table.push_back({"a service's argument", 4, [](std::uint32_t) { return service(58); },
                     [](Bench& b, std::uint32_t at) {
                         // Puts FP where its first argument, 8 bytes up, falls on the edge; the
                         // text itself stays at kSpare.
                         b.registers()[FP] = at - 8;
                         b.putWord(at, kSpare);
                         b.putText(kSpare, "A");
                     },
                     [](Bench& b, std::uint32_t) { EXPECT_EQ(b.ports.output, "A"); }});
    // Two bytes, the letter and its terminator. One past the end, the letter is the last byte and
    // no terminator is found; the message has to come first in the output, so the letter must not
    // be printed before it.
    table.push_back({"Puts reads its text", 2, [](std::uint32_t) { return service(58); },
                     [](Bench& b, std::uint32_t at) {
                         b.putText(at, "A");
                         b.arguments({at});
                     },
                     [](Bench& b, std::uint32_t) { EXPECT_EQ(b.ports.output, "A"); }});
    const auto textAt = [](Bench& b, std::uint32_t at) { EXPECT_EQ(b.machine->readText(at, 16), "A"); };
    table.push_back({"Gets writes the line", 2, [](std::uint32_t) { return service(59); },
                     [](Bench& b, std::uint32_t at) {
                         b.ports.input.push_back("A");
                         b.arguments({at});
                     },
                     textAt});
    table.push_back({"Sprintf writes its text", 2, [](std::uint32_t) { return service(91); },
                     [](Bench& b, std::uint32_t at) {
                         b.putText(kSpare, "A");
                         b.arguments({at, kSpare});
                     },
                     textAt});
    table.push_back({"Sprintf reads its format", 2, [](std::uint32_t) { return service(91); },
                     [](Bench& b, std::uint32_t at) {
                         b.putText(at, "A");
                         b.arguments({kSpare, at});
                     },
                     [textAt](Bench& b, std::uint32_t) { textAt(b, kSpare); }});
    table.push_back({"ToNumber writes its word", 4, [](std::uint32_t) { return service(98); },
                     [](Bench& b, std::uint32_t at) {
                         b.putText(kSpare, "17");
                         b.arguments({kSpare, 10, at});
                     },
                     [](Bench& b, std::uint32_t at) { EXPECT_EQ(b.read(at, 4), 17u); }});
    // The year goes to the first of eight addresses. The other seven are 0, so none of them comes
    // near the edge.
    table.push_back({"DateTime writes its word", 4, [](std::uint32_t) { return service(101); },
                     [](Bench& b, std::uint32_t at) { b.arguments({at, 0, 0, 0, 0, 0, 0, 0}); },
                     [](Bench& b, std::uint32_t at) { EXPECT_EQ(b.read(at, 4), std::uint32_t(b.ports.time.year)); }});
    constexpr std::uint32_t kBlock = 16;
    const auto blockAt = [](Bench& b, std::uint32_t at) {
        // Reads one byte at a time, so the check itself stays inside the region up to the last
        // byte.
        for (std::uint32_t i = 0; i < kBlock; ++i) EXPECT_EQ(b.read(at + i, 1), 0xA0u + i) << i;
    };
    const auto blockSent = [](Bench&, std::uint32_t) { EXPECT_EQ(exchanged(), pattern(kBlock)); };
    // The service's arguments, the block's address last.
    const auto blockTo = [](std::vector<std::uint32_t> before) {
        return [before](Bench& b, std::uint32_t at) {
            std::vector<std::uint32_t> words = before;
            words.push_back(at);
            b.arguments(words);
        };
    };
    const auto blockFrom = [blockTo](std::vector<std::uint32_t> before) {
        return [set = blockTo(std::move(before))](Bench& b, std::uint32_t at) {
            b.put(at, pattern(kBlock));
            set(b, at);
        };
    };
    table.push_back({"SendBlock reads its block", kBlock, [](std::uint32_t) { return service(54); },
                     [](Bench& b, std::uint32_t at) {
                         b.put(at, pattern(kBlock));
                         b.arguments({at, kBlock});
                     },
                     blockSent});
    table.push_back({"ReceiveBlock writes its block", kBlock, [](std::uint32_t) { return service(55); },
                     [](Bench& b, std::uint32_t at) { b.arguments({at, kBlock}); }, blockAt});
    table.push_back({"ReadTarget writes its block", kBlock, [](std::uint32_t) { return service(15); },
                     blockTo({kTargetAddress, kBlock}), blockAt});
    table.push_back({"WriteTarget reads its block", kBlock, [](std::uint32_t) { return service(16); },
                     blockFrom({kTargetAddress, kBlock}), blockSent});
    table.push_back({"ReadTargetUnits writes its words", 8, [](std::uint32_t) { return service(17); },
                     blockTo({kTargetAddress, 2, 4}),
                     [word](Bench& b, std::uint32_t at) {
                         EXPECT_EQ(b.read(at, 4), word);
                         EXPECT_EQ(b.read(at + 4, 4), word + 1);
                     }});
    // The core function turns the two words back into bytes, so finding the same 8 bytes of the
    // pattern means that the words arrived complete and in the right byte order.
    table.push_back({"WriteTargetUnits reads its words", 8, [](std::uint32_t) { return service(18); },
                     [](Bench& b, std::uint32_t at) {
                         b.put(at, pattern(8));
                         b.arguments({kTargetAddress, 2, 4, at});
                     },
                     [](Bench&, std::uint32_t) { EXPECT_EQ(exchanged(), pattern(8)); }});
    return table;
}

// Runs the whole table twice per region, each time on a fresh machine, so no stop flag or memory
// left by one access reaches the next.
TEST(MacroMemoryEdges, TheLastByteWorksAndOnePastStopsTheProgram) {
    for (const Region& region : kRegions) {
        for (const Access& access : accesses()) {
            for (const bool past : {false, true}) {
                // An access of width 4 in a region ending at 0x40000 starts at 0x3FFFC and ends on
                // the last byte; with the 1 added it starts at 0x3FFFD and its fourth byte is at
                // 0x40000.
                const std::uint32_t at = region.end - access.width + (past ? 1 : 0);
                SCOPED_TRACE(access.name + " in the " + region.name + (past ? ", one byte past its end" : ", at its end"));
                Bench bench(access.code(at));
                ASSERT_TRUE(bench.machine->state().Loaded);
                access.setUp(bench, at);
                // Drops whatever loading and setting up printed, so the output below belongs to
                // the one step.
                bench.ports.output.clear();
                bench.machine->Step();
                const auto& state = bench.machine->state();
                if (past) {
                    EXPECT_THAT(bench.ports.output, ::testing::StartsWith(region.message));
                    EXPECT_TRUE(state.StopRequested);
                    EXPECT_TRUE(state.Cancelled);
                } else {
                    // Some services print text of their own, so the output is searched for the
                    // common start of both messages rather than expected to be empty.
                    EXPECT_THAT(bench.ports.output, ::testing::Not(::testing::HasSubstr("Too large")));
                    EXPECT_FALSE(state.Cancelled);
                    access.worked(bench, at);
                }
            }
        }
    }
}

}  // namespace
}  // namespace qel::test::macro::memory_edges
