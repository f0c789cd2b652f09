// The data, block and floating-point directives.
#include "core/asm/assembler/encoders.h"
#include "core/asm/assembler/mnemonic_words.h"

#include <bit>
#include <cstring>

namespace qel::asm_::line {
namespace {

constexpr int kMaxDataItems = 8;
// The limit is inclusive: a block of exactly this many bytes is accepted.
constexpr std::int64_t kMaxBlockBytes = 1048576;

// Ties a directive to its value size and string limit. The limit is 0 for bytes because their
// strings go out character by character and are never packed.
struct DataLayout {
    char size;   // emitted as a value of this size
    int string;  // the most characters a string item packs into one value
};

DataLayout layoutOf(std::int32_t code) {
    switch (code) {
    case op::kADDR: return {'A', 3};
    case op::kLWORD: return {'L', 4};
    case op::kWORD: return {'W', 2};
    default: return {'B', 0};
    }
}

int unitOf(std::int32_t code) {
    switch (code) {
    case op::kBLKB: return 1;
    case op::kBLKW: return 2;
    case op::kBLKA: return 3;
    case op::kBLKL: case op::kBLKF: return 4;
    default: return 8;  // .BLKD
    }
}

// One item that is a string standing alone; false when it is not one.
AsmStatus stringItem(Encoding& e, const DataLayout& layout, bool& taken) {
    // Entered with the scanner on the string token. The text is copied before the next token is
    // read, because that token decides whether the string stands alone.
    taken = false;
    const std::size_t start = e.scanner.position();
    const std::string text(e.scanner.literal());
    const std::int32_t following = e.scanner.asm_next_token();
    if (following != tok::kComma && following != tok::kEnd) {
        e.scanner.setPosition(start);
        return err::kOk;
    }
    taken = true;
    if (layout.size == 'B') {
        // An empty byte string still produces one byte, a zero.
        if (text.empty()) e.asm_emit_byte(0);
        for (char c : text) e.asm_emit_byte(static_cast<std::uint8_t>(c));
        return err::kOk;
    }
    // A longer string would push its first characters out of the packed value, so it is refused,
    // not cut.
    if (static_cast<int>(text.size()) > layout.string) return err::kOutOfRange;
    std::uint32_t packed = 0;
    // The first character ends up highest: "AB" in a .WORD packs to 0x4142 and is emitted low byte
    // first, as 42 41. The unsigned cast keeps characters above 0x7F from setting the bits above
    // them.
    for (char c : text) packed = packed << 8 | static_cast<unsigned char>(c);
    return e.asm_emit_value(static_cast<std::int32_t>(packed), layout.size, Range::Either);
}

}  // namespace

// Emits as it reads, so items before a failing one are already in the buffer when the error
// returns. Each way of taking an item leaves the scanner on the token after it, which the end and
// comma tests rely on.
AsmStatus encodeData(Encoding& e) {
    const DataLayout layout = layoutOf(e.row.code);
    for (int items = 1;; ++items) {
        // Kept from before the token is read, so that a string that turns out to belong to an
        // expression can be scanned again from its start.
        const std::size_t itemStart = e.scanner.position();
        const std::int32_t token = e.scanner.asm_next_token();
        bool taken = false;
        if (token == tok::kString) {
            if (AsmStatus s = stringItem(e, layout, taken)) return s;
            if (!taken) {
                // A string inside an expression: read again, and refused there.
                e.scanner.setPosition(itemStart);
                e.scanner.asm_next_token();
            }
        } else if (token == tok::kUnterminated || (token == tok::kError && e.scanner.literalBase() != 0)) {
            return err::kRightQuoteMissing;
        }
        if (!taken) {
            std::int32_t value = 0;
            if (AsmStatus s = e.reader.asm_eval_expr(value)) return s;
            if (AsmStatus s = e.asm_emit_value(value, layout.size, Range::Either)) return s;
        }
        if (e.scanner.token() == tok::kEnd) return err::kOk;
        if (e.scanner.token() != tok::kComma) return err::kCommaMissing;
        // Tested after the comma, so eight items pass and the comma that announces a ninth fails.
        if (items == kMaxDataItems) return err::kTooManyData;
    }
}

AsmStatus encodeBlock(Encoding& e) {
    e.scanner.asm_next_token();
    std::int32_t count = 0;
    if (AsmStatus s = e.reader.asm_eval_expr(count)) return s;
    if (AsmStatus s = e.end()) return s;
    // Multiplied in 64 bits because a 32-bit count times 8 can overflow. For .BLKD a count of
    // 131072 just reaches the limit and 131073 is refused.
    const std::int64_t bytes = static_cast<std::int64_t>(count) * unitOf(e.row.code);
    if (bytes < 0 || bytes > kMaxBlockBytes) return err::kOutOfRange;
    // Moves the length without counting bytes as written, so the block reserves space and stores
    // nothing.
    e.code.asm_skip(static_cast<std::size_t>(bytes));
    return err::kOk;
}

AsmStatus encodeFloating(Encoding& e) {
    const auto value = e.scanner.asm_read_float();
    if (!value) return err::kInvalidOperand;
    // Zero of either sign is all zero bytes.
    if (e.is(op::kFLOAT)) {
        const float single = static_cast<float>(*value);
        // Zero is tested after narrowing, so a double too small for a float also gives zero bytes.
        // 1.0 has the bits 0x3F800000 and goes out as 00 00 80 3F.
        const std::uint32_t bits = single == 0.0f ? 0u : std::bit_cast<std::uint32_t>(single);
        for (int i = 0; i < 4; ++i) e.asm_emit_byte(static_cast<std::uint8_t>(bits >> (8 * i)));
        return err::kOk;
    }
    const std::uint64_t bits = *value == 0.0 ? 0u : std::bit_cast<std::uint64_t>(*value);
    for (int i = 0; i < 8; ++i) e.asm_emit_byte(static_cast<std::uint8_t>(bits >> (8 * i)));
    return err::kOk;
}

}  // namespace qel::asm_::line
