// A target of 4 KB of memory at 0x8000 and a register file, and a small
// debugging-information database over it, for the fuzz targets that
// evaluate C expressions without a target or a program.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "core/api/cppdb.h"
#include "core/cppdb/location_target.h"
#include "core/debuginfo/cv_type_records.h"
#include "core/debuginfo/type_kind.h"
#include "core/expr/evaluator_target.h"

namespace qel::fuzz {

namespace K = TypeKind;
namespace LD = LoadDebugInfo;

// Gives the expression evaluator and the variable locator one shared target, so a byte or register
// changed through one interface is what the other reads next. writeDatabase registers types first
// and then variables that refer to them by id, building each location with step. The globals it
// places start at kMemoryBase and fit inside the 4 KB block, so their addresses can be read and
// written through MemoryTarget.
constexpr std::uint32_t kMemoryBase = 0x8000;

// 4 KB of memory at 0x8000 and a register file; anything else is refused,
// as target control refuses an address it cannot read.
class MemoryTarget final : public qel::core::expr::EvaluatorTarget,
                           public qel::core::cppdb::LocationTarget {
public:
    std::array<std::uint8_t, 4096> memory{};
    // The size matches the literal 36 that debugRegister tests, so the two must change together.
    std::array<std::uint32_t, 36> registers{};

    bool readMemory(std::uint32_t address, std::span<std::uint8_t> out) override {
        // The lower bound is tested first because the unsigned subtraction would wrap below the
        // base. A range is served whole or refused: 2 bytes at 0x8FFE give 0xFFE + 2 = 4096 and
        // pass, while 2 bytes at 0x8FFF give 4097 and copy nothing.
        if (address < kMemoryBase || address - kMemoryBase + out.size() > memory.size()) return false;
        std::memcpy(out.data(), &memory[address - kMemoryBase], out.size());
        return true;
    }
    bool writeMemory(std::uint32_t address, std::span<const std::uint8_t> bytes) override {
        if (address < kMemoryBase || address - kMemoryBase + bytes.size() > memory.size()) return false;
        std::memcpy(&memory[address - kMemoryBase], bytes.data(), bytes.size());
        return true;
    }
    std::optional<std::uint32_t> readRegister(std::int32_t number) override {
        if (number < 0 || number >= static_cast<std::int32_t>(registers.size())) return std::nullopt;
        return registers[static_cast<std::size_t>(number)];
    }
    std::uint32_t pointerSize() override { return 3; }
    bool bigEndian() override { return false; }
    bool hasRamMonitor() override { return true; }
    bool ramMonitorWindow(std::uint32_t& base, std::uint32_t& size) override {
        // The window spans 0x8000 to 0x83FF, but readRamMonitor does not hold callers to it and
        // serves the whole 4 KB.
        base = kMemoryBase;
        size = 1024;
        return true;
    }
    bool readRamMonitor(std::uint32_t address, std::span<std::uint8_t> data,
                        std::span<std::uint8_t> attributes) override {
        // Attributes are cleared before the read, so they are zero even when the address is
        // refused.
        std::fill(attributes.begin(), attributes.end(), 0);
        return readMemory(address, data);
    }
    std::int32_t portKind() override { return 282; }

    // An unknown number reads as 0 here, where readRegister reports it as nullopt.
    std::uint32_t debugRegister(std::uint32_t number) override { return number < 36 ? registers[number] : 0; }
    std::uint32_t memoryValue(std::uint32_t address, std::uint32_t bytes) override {
        std::array<std::uint8_t, 4> b{};
        // The width is tested before the span is made, since b holds only 4 bytes. A refused read
        // gives 0, which a caller cannot tell from a stored zero.
        if (bytes > 4 || !readMemory(address, std::span(b.data(), bytes))) return 0;
        // Lowest address is the lowest byte, in line with bigEndian. Bytes not asked for stay
        // zero, so 34 12 read with a width of 2 gives 0x1234. The top byte is widened to unsigned
        // first, as shifting it as an int could reach the sign bit.
        return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24);
    }
    std::uint32_t addressSize() override { return 3; }
    std::uint32_t targetRegister(std::uint32_t number) override { return debugRegister(number); }
    std::optional<qel::core::cppdb::SelectedFrame> selectedFrame() override { return std::nullopt; }
};

inline CVLocationImpl* step(std::uint32_t op, std::uint32_t operand = 0) {
    auto* s = new CVLocationImpl;
    s->SetOp(op);
    s->SetOperand1(operand);
    return s;
}

inline void variable(const char* name, std::uint32_t type, CVLocation* where, std::uint32_t id,
              eScope scope) {
    auto* v = new CVVariableImpl;
    v->SetType(type);
    v->GetLocation()->push_back(where);
    LD::AddVariable(name, v, id, scope);
}

inline void member(std::uint32_t owner, const char* name, std::uint32_t type, std::uint32_t offset,
            std::uint32_t id, std::uint32_t bits = 0) {
    auto* m = new CVMemberVariable;
    m->SetType(type);
    m->GetLocation()->push_back(step(0x23, offset));
    // Zero bits means an ordinary member; a bit field gets the fixed bit offset 2, whatever its
    // width.
    if (bits) {
        m->SetBitField(1);
        m->SetBitSize(bits);
        m->SetBitOffset(2);
    }
    LD::AddMemberVariable(name, m, id, owner);
}

// int i; char c; long l; double d; int* p; int a[3][4]; struct S {int x;
// int b:3; S* next;} s; a typedef T of S, a register r and a local k.
inline void writeDatabase() {
    LD::Init();
    LD::SetFormatType(3);
    LD::SetCrossType(10);
    LD::AddFileScope("f.c", 0x1000, 0x1FFF, 1);
    LD::AddType("int", new CVBaseType(K::kInt, 2, true), 1, kScopeGlobal);
    LD::AddType("char", new CVBaseType(K::kChar, 1, true), 2, kScopeGlobal);
    LD::AddType("long", new CVBaseType(K::kLong, 4, true), 3, kScopeGlobal);
    LD::AddType("double", new CVBaseType(K::kDouble, 8, true), 4, kScopeGlobal);
    // These types have no name, so other entries reach them only by id.
    auto derived = [](std::uint32_t id, std::uint32_t kind, std::uint32_t ref, std::uint32_t size) {
        auto* t = new CVDerivedType;
        t->SetKind(kind);
        t->SetRefType(ref);
        t->SetSize(size);
        LD::AddType(nullptr, t, id, kScopeNone);
    };
    derived(5, K::kPointer, 1, 4);
    // Type 6 is 3 elements of type 7, itself 4 ints, which makes int[3][4]. For arrays the last
    // argument is an element count, for pointers a byte size. Type 6 names type 7 before it is
    // added.
    derived(6, K::kArray, 7, 3);
    derived(7, K::kArray, 1, 4);
    auto* s = new CVClassType;
    s->SetKind(K::kStructure);
    // Matches the members below: x at 0, b at 2, and a 4-byte next at 4 end at 8.
    s->SetSize(8);
    LD::AddType("S", s, 8, kScopeGlobal);
    derived(9, K::kPointer, 8, 4);
    member(8, "x", 1, 0, 100);
    member(8, "b", 1, 2, 101, 3);
    member(8, "next", 9, 4, 102);
    auto* t = new CVModifierType;
    t->SetKind(K::kTypedef);
    t->SetRefType(8);
    LD::AddType("T", t, 10, kScopeGlobal);
    variable("i", 1, step(0x03, 0x8000), 200, kScopeGlobal);
    variable("c", 2, step(0x03, 0x8002), 201, kScopeGlobal);
    variable("l", 3, step(0x03, 0x8004), 202, kScopeGlobal);
    variable("d", 4, step(0x03, 0x8008), 203, kScopeGlobal);
    // Addresses are spaced so that objects do not overlap: d fills 0x8008 to 0x800F just before p,
    // and the 24 bytes of a end at 0x8037, before s at 0x8040.
    variable("p", 5, step(0x03, 0x8010), 204, kScopeGlobal);
    variable("a", 6, step(0x03, 0x8020), 205, kScopeGlobal);
    variable("s", 8, step(0x03, 0x8040), 206, kScopeGlobal);
    LD::AddLocalScope("main", 0x1000, 0x10FF);
    variable("r", 1, step(0x55), 207, kScopeLocal);
    variable("k", 5, step(0x91, 0xFFFFFFFC), 208, kScopeLocal);
    // Closes main and then the file scope; r and k had to be added while main was open.
    LD::EndScope();
    LD::EndScope();
    LD::EndAllScopes();
}

}  // namespace qel::fuzz
