/*
 * Encodes macro modules and machine code as bytes. The builder turns each entry into bytes as it
 * is added, and build() adds the counts, works out the section offsets and puts the header in
 * front. The assembler appends instructions to one buffer and notes where a label's address is
 * needed; bytes() fills those places in at the end, so code may refer to labels that are marked
 * later.
 */
#include "module_builder.h"

#include <stdexcept>

namespace qel::test::macro {
namespace {

void append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

void put32(Bytes& to, std::uint32_t value) {
    // Low byte first: 0x1000 becomes 00 10 00 00.
    for (int i = 0; i < 4; ++i) to.push_back(std::uint8_t(value >> (8 * i)));
}

Bytes section(const std::vector<Bytes>& entries, int valueBytes) {
    Bytes out = number(std::uint32_t(entries.size()), valueBytes);
    for (const auto& entry : entries) append(out, entry);
    return out;
}

Bytes typeItems(const std::vector<TypeItem>& items, int valueBytes) {
    Bytes out = number(std::uint32_t(items.size()), valueBytes);
    for (const auto& item : items) {
        append(out, number(item.kind, valueBytes));
        // Kind 5 alone is followed by a count; for other kinds the item's count is left out.
        if (item.kind == 5) append(out, number(item.count, valueBytes));
    }
    return out;
}

}  // namespace

Bytes number(std::uint32_t value, int valueBytes) {
    if (valueBytes < 0) {
        // The shortest form of 0 has no value bytes at all and is the single byte 80, while 0x1234
        // becomes 82 34 12. A fixed width too small for the value drops its high bytes.
        valueBytes = 0;
        for (std::uint32_t v = value; v; v >>= 8) ++valueBytes;
    }
    Bytes out{std::uint8_t(0x80 | valueBytes)};
    for (int i = 0; i < valueBytes; ++i) out.push_back(std::uint8_t(value >> (8 * i)));
    return out;
}

Bytes name(std::string_view text, int valueBytes) {
    // The text has no zero byte at its end, as its length goes before it: "ab" becomes 80 81 02 61
    // 62.
    Bytes out{0x80};
    append(out, number(std::uint32_t(text.size()), valueBytes));
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

ModuleBuilder& ModuleBuilder::loadAddress(std::uint32_t address) {
    load_ = address;
    return *this;
}

ModuleBuilder& ModuleBuilder::numberWidth(int valueBytes) {
    // Entries already added keep the width they were encoded with, while the section counts and
    // the image length take the width in force at build(). Set it first for one width throughout.
    width_ = valueBytes;
    return *this;
}

ModuleBuilder& ModuleBuilder::image(Bytes bytes) {
    image_ = std::move(bytes);
    return *this;
}

ModuleBuilder& ModuleBuilder::triple(std::string text, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    Bytes entry = name(text, width_);
    append(entry, number(a, width_));
    append(entry, number(b, width_));
    append(entry, number(c, width_));
    triples_.push_back(std::move(entry));
    return *this;
}

ModuleBuilder& ModuleBuilder::function(std::string text, std::uint32_t first, std::uint32_t last) {
    Bytes entry = name(text, width_);
    append(entry, number(first, width_));
    append(entry, number(last, width_));
    functions_.push_back(std::move(entry));
    return *this;
}

ModuleBuilder& ModuleBuilder::pairs(std::string text, std::vector<std::pair<std::uint32_t, std::uint32_t>> values) {
    Bytes entry = name(text, width_);
    append(entry, number(std::uint32_t(values.size()), width_));
    for (const auto& [a, b] : values) {
        append(entry, number(a, width_));
        append(entry, number(b, width_));
    }
    pairs_.push_back(std::move(entry));
    return *this;
}

ModuleBuilder& ModuleBuilder::global(std::string text, std::uint32_t value, std::vector<TypeItem> type) {
    Bytes entry = name(text, width_);
    append(entry, number(value, width_));
    append(entry, typeItems(type, width_));
    globals_.push_back(std::move(entry));
    return *this;
}

ModuleBuilder& ModuleBuilder::locals(std::string functionName, std::vector<Variable> variables) {
    Bytes entry = name(functionName, width_);
    append(entry, number(std::uint32_t(variables.size()), width_));
    for (const auto& v : variables) {
        append(entry, name(v.name, width_));
        append(entry, number(v.value, width_));
        append(entry, typeItems(v.type, width_));
    }
    locals_.push_back(std::move(entry));
    return *this;
}

Bytes ModuleBuilder::build() const {
    Bytes image = number(std::uint32_t(image_.size()), width_);
    append(image, image_);
    const Bytes sections[] = {image,
                              section(triples_, width_),
                              section(functions_, width_),
                              section(pairs_, width_),
                              section(globals_, width_),
                              section(locals_, width_)};
    std::uint32_t offsets[6];
    // The header is ten words of 4 bytes, so the first section starts at 40. Offsets count from
    // the module's start. With a one-byte image in shortest form, that section takes 3 bytes and
    // the next starts at 43.
    std::uint32_t at = 40;
    for (int i = 0; i < 6; ++i) {
        offsets[i] = at;
        at += std::uint32_t(sections[i].size());
    }
    Bytes out;
    const std::uint32_t words[10] = {0, load_, offsets[0], offsets[1], offsets[2], 0, 0, offsets[3], offsets[4],
                                     offsets[5]};
    for (const auto w : words) put32(out, w);
    for (const auto& s : sections) append(out, s);
    return out;
}

Bytes haltModule() {
    Bytes out;
    // The five empty sections share one offset, 43, where the single byte 80 is a count of zero.
    // The image before it is 81 01 8C: a length of one, then HALT (35 << 2).
    const std::uint32_t words[10] = {0, 0x1000, 40, 43, 43, 0, 0, 43, 43, 43};
    for (const auto w : words) put32(out, w);
    append(out, {0x81, 0x01, 0x8C, 0x80});
    return out;
}

void Assembler::word(std::uint32_t value) { put32(code_, value); }

void Assembler::text(std::string_view value) {
    code_.insert(code_.end(), value.begin(), value.end());
    code_.push_back(0);
}

void Assembler::field32(std::uint32_t value, const std::string& label, bool relative) {
    // The position is noted before the field is written, so it names the field's first byte.
    if (!label.empty()) fixups_.push_back({code_.size(), label, relative});
    put32(code_, value);
}

void Assembler::operand(Opcode op, int size, int direction, int regB, const Operand& a) {
    // The opcode fills the upper six bits, with the direction in bit 1 and the size in bit 0. A
    // 4-byte MOV of an immediate into register 0 gives 23 F8, then the value.
    code_.push_back(std::uint8_t((op << 2) | (direction << 1) | (size == 4 ? 1 : 0)));
    code_.push_back(std::uint8_t((a.mode << 6) | ((regB & 7) << 3) | (a.reg & 7)));
    // Mode 0 has a field only with register 7; mode 3 never has one.
    if (a.mode == 0 && a.reg == 7) field32(a.field, a.label, false);
    else if (a.mode == 1) {
        code_.push_back(std::uint8_t(a.field));
        code_.push_back(std::uint8_t(a.field >> 8));
    } else if (a.mode == 2) {
        put32(code_, a.field);
    }
}

void Assembler::withRegister(Opcode op, int size, Operand dst, int regB) { operand(op, size, 1, regB, dst); }

void Assembler::withImmediate(Opcode op, int size, Operand dst, std::uint32_t value) {
    // Register B = 7 with direction 1 marks an immediate, so withRegister must not be given
    // register 7. The value takes four bytes even when the size is 1.
    operand(op, size, 1, 7, dst);
    put32(code_, value);
}

void Assembler::toRegister(Opcode op, int size, int regB, Operand src) { operand(op, size, 0, regB, src); }

void Assembler::single(Opcode op, int size, Operand a) { operand(op, size, 0, 0, a); }

void Assembler::lea(int regB, Operand a, int direction) { operand(LEA, 4, direction, regB, a); }

void Assembler::jump(Opcode op, int size, Operand target) { operand(op, size, 0, 0, target); }

void Assembler::jumpTo(Opcode op, const std::string& label) {
    code_.push_back(std::uint8_t((op << 2) | 1));
    // Mode 0 with register 7, so a 32-bit field follows.
    code_.push_back(0x07);
    field32(0, label, op != CALL);
}

void Assembler::immediate(Opcode op, int size, std::uint32_t value) {
    code_.push_back(std::uint8_t((op << 2) | (size == 4 ? 1 : 0)));
    if (size == 4) put32(code_, value);
    else code_.push_back(std::uint8_t(value));
}

std::string routineName(Opcode kind, std::uint32_t n) {
    return (kind == INT ? "int" : kind == INT2 ? "int2_" : "syscom") + std::to_string(n);
}

void Assembler::serviceRoutine(Opcode kind, std::uint32_t n) {
    const std::string label = routineName(kind, n);
    mark(label);
    immediate(ENTER, 4, 0);
    immediate(kind, 4, n);
    plain(RET);
}

void Assembler::callService(Opcode kind, std::uint32_t n, const std::vector<Operand>& arguments) {
    // Pushing last to first leaves the first argument on top of the stack. The caller drops them
    // afterwards: three arguments add 12 to the stack pointer. The routine itself must be emitted
    // with serviceRoutine, or bytes() throws for want of its label.
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) single(PUSH, 4, *it);
    jumpTo(CALL, routineName(kind, n));
    if (!arguments.empty()) withImmediate(ADD, 4, Operand::r(kSp), std::uint32_t(4 * arguments.size()));
    routines_[routineName(kind, n)] = true;
}

void Assembler::windowPrologue() {
    immediate(SMM, 1, 1);
    jumpTo(JMP, "window_wait");
    mark("window_call");
    // CALL through register 2, in two bytes. It sits right before the WAIT so that the called code
    // returns onto the WAIT; the jump above skips it on the first pass.
    code_.push_back(0x51);
    code_.push_back(0xC2);
    mark("window_wait");
    plain(WAIT);
}

Bytes Assembler::bytes() const {
    // Patches a copy, so more code can be added and bytes() called again.
    Bytes out = code_;
    for (const auto& fix : fixups_) {
        const auto found = labels_.find(fix.label);
        if (found == labels_.end()) throw std::runtime_error("no label " + fix.label);
        std::uint32_t value = found->second;
        // Relative to the end of the field: in a window prologue at 0x1000 the jump's field ends
        // at 0x1008 and window_wait is 0x100A, giving 2. A backward jump wraps to the two's
        // complement value.
        if (fix.relative) value -= origin_ + std::uint32_t(fix.at + 4);
        for (int i = 0; i < 4; ++i) out[fix.at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
    }
    return out;
}

}  // namespace qel::test::macro
