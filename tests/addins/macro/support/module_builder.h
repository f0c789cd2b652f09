// Writes macro modules for the tests, since no tool here does: the numbers
// and names of the file format, the sections of a module, and an assembler
// for the instruction set with labels, service routines and the custom
// window's prologue.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel::test::macro {

using Bytes = std::vector<std::uint8_t>;

// A number in `valueBytes` bytes (the shortest form when -1).
Bytes number(std::uint32_t value, int valueBytes = -1);
Bytes name(std::string_view text, int valueBytes = -1);

struct TypeItem {
    std::uint32_t kind;
    std::uint32_t count = 0;  // array items only
};

struct Variable {
    std::string name;
    std::uint32_t value;
    std::vector<TypeItem> type;
};

class ModuleBuilder {
public:
    ModuleBuilder& loadAddress(std::uint32_t address);
    // Every number written after this (counts, lengths, values) takes
    // `valueBytes` bytes, at most 4; the shortest form by default.
    ModuleBuilder& numberWidth(int valueBytes);
    ModuleBuilder& image(Bytes bytes);
    ModuleBuilder& triple(std::string text, std::uint32_t a, std::uint32_t b, std::uint32_t c);
    ModuleBuilder& function(std::string text, std::uint32_t first, std::uint32_t last);
    ModuleBuilder& pairs(std::string text, std::vector<std::pair<std::uint32_t, std::uint32_t>> values);
    ModuleBuilder& global(std::string text, std::uint32_t value, std::vector<TypeItem> type = {});
    ModuleBuilder& locals(std::string functionName, std::vector<Variable> variables);
    // Header, then the image, triple, function, pair, global and local
    // sections one after the other.
    Bytes build() const;

private:
    std::uint32_t load_ = 0x1000;
    int width_ = -1;
    Bytes image_;
    std::vector<Bytes> triples_, functions_, pairs_, globals_, locals_;
};

// The smallest module that runs: one HALT at 0x1000, 44 bytes.
Bytes haltModule();

enum Opcode : std::uint8_t {
    NOP = 0, INC, DEC, ADD, SUB, LEA, NEG, NOT, MOV, SXB, PUSH, POP, MUL, DIV, MOD, AND, OR, XOR, SHL, SAR,
    CALL, JMP, BEQ, BNE, BGT, BLE, BHI, BLS, LOOP, CMP, ENTER, RET, INT, SYSCOM, INT2, HALT, SMM, WAIT,
};

inline constexpr int kSp = 4;
inline constexpr int kFp = 5;

// Where an A operand lies.
struct Operand {
    int mode = 3;
    int reg = 0;
    std::uint32_t field = 0;
    std::string label;  // mode 0 with A = 7: the label's address

    static Operand r(int reg) { return {3, reg, 0, {}}; }
    static Operand at(int reg) { return {0, reg, 0, {}}; }
    static Operand absolute(std::uint32_t address) { return {0, 7, address, {}}; }
    static Operand absolute(std::string label) { return {0, 7, 0, std::move(label)}; }
    static Operand disp16(int reg, std::int16_t d) { return {1, reg, std::uint32_t(std::int32_t(d)), {}}; }
    static Operand disp32(int reg, std::int32_t d) { return {2, reg, std::uint32_t(d), {}}; }
};

class Assembler {
public:
    explicit Assembler(std::uint32_t origin = 0x1000) : origin_(origin) {}

    std::uint32_t here() const { return origin_ + std::uint32_t(code_.size()); }
    void mark(const std::string& label) { labels_[label] = here(); }
    std::uint32_t address(const std::string& label) const { return labels_.at(label); }

    void raw(const Bytes& bytes) { code_.insert(code_.end(), bytes.begin(), bytes.end()); }
    void word(std::uint32_t value);
    void text(std::string_view value);  // with its zero byte
    void space(std::size_t bytes) { code_.insert(code_.end(), bytes, 0); }

    // Two operands, D = 1: the A operand op= register B, or op= an immediate.
    void withRegister(Opcode op, int size, Operand dst, int regB);
    void withImmediate(Opcode op, int size, Operand dst, std::uint32_t value);
    // Two operands, D = 0: register B op= the A operand.
    void toRegister(Opcode op, int size, int regB, Operand src);
    // One A operand (INC ... MOD).
    void single(Opcode op, int size, Operand operand);
    void lea(int regB, Operand operand, int direction = 0);
    // CALL, JMP, the branches and LOOP through an operand.
    void jump(Opcode op, int size, Operand target);
    // To a label: CALL absolute, the others relative to the field's end.
    void jumpTo(Opcode op, const std::string& label);
    void immediate(Opcode op, int size, std::uint32_t value);
    void plain(Opcode op) { code_.push_back(std::uint8_t(op << 2)); }

    // A routine "svc<n>" that calls INT (or INT2, SYSCOM) n and returns.
    void serviceRoutine(Opcode kind, std::uint32_t n);
    // Pushes the arguments last to first, calls the routine, drops them.
    void callService(Opcode kind, std::uint32_t n, const std::vector<Operand>& arguments);
    // SMM 1, then the window loop: a CALL through R2 in front of the WAIT
    // the program waits on ("window_wait").
    void windowPrologue();

    Bytes bytes() const;
    std::uint32_t origin() const { return origin_; }

private:
    void operand(Opcode op, int size, int direction, int regB, const Operand& a);
    void field32(std::uint32_t value, const std::string& label, bool relative);

    struct Fixup {
        std::size_t at;
        std::string label;
        bool relative;
    };
    std::uint32_t origin_;
    Bytes code_;
    std::map<std::string, std::uint32_t> labels_;
    std::vector<Fixup> fixups_;
    std::map<std::string, bool> routines_;
};

std::string routineName(Opcode kind, std::uint32_t n);

}  // namespace qel::test::macro
