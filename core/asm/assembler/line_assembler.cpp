/*
 * Turns one source line into machine code and at most one name definition. Both make and translate
 * go through asm_assemble, which resets the per-line state, selects the scope and lets asm_line
 * read the head and pass the rest to an equate or an encoder. A defined name waits in symbols_
 * until make commits it, while translate drops it. The scanner, operand pool and code buffer are
 * shared by all these steps, so a line's results last only until the next line.
 */
#include "core/asm/assembler/line_assembler.h"

#include "core/asm/assembler/directive_words.h"
#include "core/asm/assembler/encoders.h"

namespace qel::asm_::line {

// Built on the first call and then kept, so each caller works on the same buffer and pending name.
LineAssembler& lineAssembler() {
    static LineAssembler instance(coreAssemblerServices());
    return instance;
}

// The address moves only after the range check, the name, the memory write and the change report
// have all succeeded; any earlier return leaves it as it was.
AsmStatus LineAssembler::make(std::uint32_t& address, std::string_view line) {
    AssemblerServices& services = symbols_.services();
    if (AsmStatus s = asm_assemble(address, line)) return s;
    const std::uint32_t top = services.topAddress();
    // Added in 64 bits so that code running past 0xFFFFFFFF does not wrap to a low address. With a
    // top of 0xFFFFFF, two bytes at 0xFFFFFE fit and three are refused. Empty code is exempt, as
    // it has no last byte.
    const std::uint64_t last = static_cast<std::uint64_t>(address) + code_.length();
    if (code_.length() != 0 && last - 1 > top) return err::kAddressOutOfRange;
    // Names are stored before the write, so a refused name writes nothing.
    if (AsmStatus s = symbols_.commit()) return s;
    // Reserved space counts in the length but not as written, so a line that only reserves skips
    // the write and still advances the address.
    if (code_.written() != 0 && services.writeMemory(address, code_.bytes()) != 1)
        return err::kAlreadyReported;
    if (services.reportChange(address) != 1) return err::kAlreadyReported;
    address += static_cast<std::uint32_t>(code_.length());
    return err::kOk;
}

AsmStatus LineAssembler::translate(std::uint32_t address, std::string_view line) {
    const AsmStatus status = asm_assemble(address, line);
    // Dropping the pending name is what makes this a dry run; the code stays in the buffer for the
    // caller to read.
    symbols_.clear();
    return status;
}

AsmStatus LineAssembler::asm_assemble(std::uint32_t address, std::string_view line) {
    AssemblerServices& services = symbols_.services();
    // Reset before the address check, so that a line refused there does not pass off the previous
    // line's outputs as its own.
    pastHead_ = false;
    code_.clear();
    symbols_.clear();
    if (address > services.topAddress()) return err::kAddressOutOfRange;
    // The scope has to be selected before asm_line looks up its first name.
    services.selectScope(address);
    const AsmStatus status = asm_line(address, line);
    if (status != err::kOk) {
        symbols_.clear();
        return status;
    }
    if (code_.length() == 0) services.reportChange(address);
    return err::kOk;
}

AsmStatus LineAssembler::asm_line(std::uint32_t address, std::string_view line) {
    pool_.clear();
    // A longer line is refused whole rather than cut.
    if (!scanner_.reset(line)) return err::kSyntax;
    std::string label;
    std::int32_t standing = 0;
    if (AsmStatus s = asm_line_head(label, standing)) return s;
    pastHead_ = true;

    switch (standing) {
    case tok::kDirective: {
        const char after = scanner_.at(scanner_.position());
        if (after != ' ' && after != '\t' && after != '\0' && after != ';') return err::kNoSpaceAfterWord;
        const std::int32_t code = scanner_.wordRow()->code;
        if (code == dir::kEQU) return equate(label);
        if (code == dir::kBTEQU) return bitEquate(label);
        return err::kDirectiveNotAllowed;
    }
    case tok::kInstruction: {
        // The label is defined before the operands are read, so an operand can refer to the label
        // of its own line.
        if (!label.empty()) {
            if (AsmStatus s = defineLabel(label, address)) return s;
        }
        OperandReader reader(scanner_, symbols_, pool_);
        Encoding encoding(*scanner_.wordRow(), scanner_.sizeLetter(), scanner_.formatLetter(), address,
                          scanner_, reader, code_);
        return asm_encode(encoding);
    }
    case tok::kEnd:
        if (!label.empty()) return defineLabel(label, address);
        return err::kOk;
    default: return err::kDirectiveNotAllowed;
    }
}

// Accepts two named forms: a name with a colon before an instruction or the end of the line, and a
// name without one before .EQU or .BTEQU. Mixing them, as in a colon before .EQU, is refused. The
// token that decides the kind of line is returned in standing.
AsmStatus LineAssembler::asm_line_head(std::string& label, std::int32_t& standing) {
    std::int32_t token = scanner_.asm_next_token();
    if (token == tok::kName) {
        label = std::string(scanner_.tokenText());
        // The colon is tested as a raw character at the scanner's position and stepped over by
        // hand before the next token is read.
        if (scanner_.at(scanner_.position()) == ':') {
            scanner_.setPosition(scanner_.position() + 1);
            token = scanner_.asm_next_token();
            if (token != tok::kInstruction && token != tok::kEnd) return err::kSymbolDefinition;
        } else {
            token = scanner_.asm_next_token();
            const bool equate = token == tok::kDirective &&
                                (scanner_.wordRow()->code == dir::kEQU || scanner_.wordRow()->code == dir::kBTEQU);
            if (!equate) return err::kSymbolDefinition;
        }
    }
    standing = token;
    switch (token) {
    case tok::kRegister: return err::kRegisterAsLabel;
    case tok::kDirective: {
        // Other directives pass the head and are refused in asm_line, after pastHead_ has been
        // set.
        const std::int32_t code = scanner_.wordRow()->code;
        if ((code == dir::kEQU || code == dir::kBTEQU) && label.empty()) return err::kSymbolMissing;
        return err::kOk;
    }
    case tok::kInstruction: return scanner_.specifierError();
    case tok::kEnd: return err::kOk;
    default: return err::kInvalidOperand;
    }
}

AsmStatus LineAssembler::defineLabel(const std::string& label, std::uint32_t address) {
    // The lookup must come before the definition, because findSymbol also sees the pending label
    // and would report each label as its own duplicate.
    if (symbols_.findSymbol(kLabelsFirst, label)) return err::kMultipleDefined;
    symbols_.defineLabel(label, address);
    return err::kOk;
}

AsmStatus LineAssembler::equate(const std::string& name) {
    OperandReader reader(scanner_, symbols_, pool_);
    scanner_.asm_next_token();
    std::int32_t value = 0;
    // The value is read before the name is defined, so an equate cannot refer to itself.
    if (AsmStatus s = reader.asm_eval_expr(value)) return s;
    if (scanner_.token() != tok::kEnd) return err::kCharactersAfter;
    if (symbols_.findSymbol(kSymbolsFirst, name)) return err::kMultipleDefined;
    symbols_.defineSymbol(name, static_cast<std::uint32_t>(value));
    return err::kOk;
}

AsmStatus LineAssembler::bitEquate(const std::string& name) {
    OperandReader reader(scanner_, symbols_, pool_);
    // Kept so the scanner can return here when the first name is not a bit symbol and has to be
    // read again as part of an ordinary expression.
    const std::size_t start = scanner_.position();
    BitAddress bit;
    std::optional<BitAddress> named;
    if (scanner_.asm_next_token() == tok::kName) named = symbols_.findBit(std::string(scanner_.tokenText()));
    if (named) {
        if (scanner_.asm_next_token() != tok::kEnd) return err::kBitSymbolInExpression;
        bit = *named;
    } else {
        scanner_.setPosition(start);
        scanner_.asm_next_token();
        std::int32_t number = 0;
        std::int32_t address = 0;
        if (AsmStatus s = reader.asm_eval_expr(number)) return s;
        if (scanner_.token() != tok::kComma) return err::kCommaMissing;
        scanner_.asm_next_token();
        if (AsmStatus s = reader.asm_eval_expr(address)) return s;
        if (scanner_.token() != tok::kEnd) return err::kCharactersAfter;
        // Bit numbers of 8 and more count on into the following bytes.
        const std::uint32_t combined =
            static_cast<std::uint32_t>(number) + static_cast<std::uint32_t>(address) * 8u;
        // Bit 10 at address 0x400 combines to 0x200A, which is bit 2 of 0x401; bit -1 at 0x400
        // combines to 0x1FFF, which is bit 7 of 0x3FF.
        bit = BitAddress{combined & 7u, combined >> 3};
    }
    if (symbols_.findBit(name)) return err::kMultipleDefined;
    if (symbols_.findSymbol(kSymbolsFirst, name)) return err::kBitNameTaken;
    symbols_.defineBit(name, bit);
    return err::kOk;
}

}  // namespace qel::asm_::line
