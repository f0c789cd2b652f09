/*
 * Turns an answer record into the text of its value. Scalars are formatted from the words held in
 * the record, first by the watch or script function and then, for the kinds both treat alike, by
 * sharedScalarText. Pointers and arrays show their address, followed by a pointee or char text
 * read from the target through the context's reader. The address paths step record.type inwards in
 * place, so whatever needs the full type must be taken before that. A failed read shortens the
 * text and raises no error here.
 */
#include "core/expr/format/value_texts.h"

#include "core/debuginfo/cv_function.h"
#include "core/debuginfo/cv_type.h"
#include "core/debuginfo/type_kind.h"
#include "core/expr/format/member_listing.h"
#include "core/expr/format/number_texts.h"
#include "core/expr/format/type_chain.h"
#include "core/expr/format/type_texts.h"
#include "core/expr/type_walk.h"

namespace qel::core::expr::format {

namespace {

namespace K = TypeKind;

constexpr std::uint32_t kCharTextLength = 80;

bool printable(std::uint32_t c) { return c >= 0x20 && c <= 0x7E; }

// A blank and the character in quotes. A byte that is no printable ASCII
// character is written as an escape, as gdb writes it ('\n', '\000',
// '\310'), so that a 0 byte does not end the line's text and a byte above
// 7Fh is no broken character in the window.
std::string quotedChar(std::uint32_t c) {
    // Callers may pass a wider or sign-extended value; only its low byte is the character.
    const auto byte = static_cast<unsigned char>(c & 0xFF);
    std::string text = " '";
    switch (byte) {
        case '\\': text += "\\\\"; break;
        case '\'': text += "\\'"; break;
        case '\a': text += "\\a"; break;
        case '\b': text += "\\b"; break;
        case '\t': text += "\\t"; break;
        case '\n': text += "\\n"; break;
        case '\v': text += "\\v"; break;
        case '\f': text += "\\f"; break;
        case '\r': text += "\\r"; break;
        default:
            if (printable(byte)) {
                text += static_cast<char>(byte);
            } else {
                // Always three octal digits: 200 splits into 3, 1 and 0 and gives \310, and the
                // top digit cannot pass 3 for a byte.
                const char octal[] = {'\\', char('0' + (byte >> 6)), char('0' + ((byte >> 3) & 7)),
                                      char('0' + (byte & 7)), '\0'};
                text += octal;
            }
    }
    return text + "'";
}

// The value is cut to its width in both cases, so stray upper bits do not matter: 0xFFFF in two
// bytes gives -1 when signed and 65535 when not.
std::string integer(std::uint32_t value, std::uint32_t bytes, bool isSigned) {
    return isSigned ? std::to_string(signExtended(value, bytes))
                    : std::to_string(masked(value, bytes));
}

std::string eightByteBinary(const CVType* t, std::uint32_t high, std::uint32_t low) {
    // Each of the two words gets half of the type's bits: 8 bytes times 4 is 32 digits per word.
    const std::uint32_t digits = (t ? t->GetSize() : 8) * 4;
    return binaryDigits(digits, high) + binaryDigits(digits, low) + "B";
}

std::string eightByteDecimal(std::uint32_t kind, bool isSigned, std::uint32_t high,
                             std::uint32_t low) {
    // Both double and long double are formatted as a double from the two words.
    if (kind != K::kLongLong) return doubleText(high, low);
    // high is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    const std::uint64_t bits = (std::uint64_t{high} << 32) | low;
    return isSigned ? std::to_string(static_cast<std::int64_t>(bits)) : std::to_string(bits);
}

// Table rows both forms share: floating kinds, long long, bool, wchar_t and
// kinds without a text of their own.
std::string sharedScalarText(const CVType* t, const ANSWER_tag& r, Base base) {
    // A null type counts as kOther and ends in the default row, which shows the whole word in
    // hexadecimal whatever the base.
    const std::uint32_t kind = t ? t->GetKind() : K::kOther;
    const std::uint32_t bytes = valueBytes(t);
    const std::uint32_t v = masked(r.value, bytes);
    switch (kind) {
        case K::kFloat:
            if (base == Base::Hex) return hex(v);
            if (base == Base::Bin) return binaryDigits(bytes * 8, v) + "B";
            return floatText(v);
        case K::kDouble:
        case K::kLongDouble:
        case K::kLongLong:
            if (base == Base::Hex) return hex64(r.value_high, r.value);
            if (base == Base::Bin) return eightByteBinary(t, r.value_high, r.value);
            return eightByteDecimal(kind, isSignedType(t), r.value_high, r.value);
        case K::kBool:
            if (base == Base::Hex) return hex(r.value & 0xFF);
            if (base == Base::Bin) return std::to_string(r.value & 0xFF) + "B";
            return std::to_string(r.value & 0xFF);
        case K::kWchar:
            if (base == Base::Hex) return hex(v);
            if (base == Base::Bin) return binaryDigits(bytes * 8, v) + "B";
            return std::to_string(v);
        default: return hex(r.value);
    }
}

bool isInteger(std::uint32_t kind) {
    return kind == K::kInt || kind == K::kShort || kind == K::kLong;
}

// Steps record.type along its chain to the innermost type.
const CVType* walkToInnermost(ANSWER_tag& record) {
    // This changes the caller's record: the pointer and array steps are gone afterwards, while the
    // address stays as it was.
    record.type = innermost(record.type);
    return record.type;
}

bool endsAtCharText(const CVType* inner) { return inner && inner->GetKind() == K::kChar; }

// The blank remains when the pointee text turns out empty, so such a value ends in a space.
std::string pointerHead(std::uint32_t address) { return hex(address) + " "; }

}  // namespace

Base baseOf(std::int32_t radix) {
    if (radix == 0) return Base::Hex;
    return radix == 1 ? Base::Bin : Base::Dec;
}

// For a signed char holding 0xFFFFFFFF, v is 0xFF; hexadecimal gives 0xFF '\377' and decimal gives
// -1 '\377'. References are not stripped here, unlike in the script form.
std::string scalarWatchText(const ANSWER_tag& r, Base base) {
    const CVType* t = stripped(r.type);
    const std::uint32_t kind = t ? t->GetKind() : K::kOther;
    const std::uint32_t bytes = valueBytes(t);
    const std::uint32_t v = masked(r.value, bytes);
    const bool s = isSignedType(t);
    if (kind == K::kChar) {
        if (base == Base::Hex) return hex(v) + quotedChar(v);
        if (base == Base::Bin) return binaryDigits(bytes * 8, v) + "B" + quotedChar(v);
        return integer(v, bytes, s) + quotedChar(v);
    }
    if (isInteger(kind)) {
        if (base == Base::Hex) return hex(v);
        if (base == Base::Bin) return binaryDigits(bytes * 8, v) + "B";
        return integer(v, bytes, s);
    }
    return sharedScalarText(t, r, base);
}

std::string scalarScriptText(const ANSWER_tag& r, Base base) {
    const CVType* t = stripped(r.type, true);
    const std::uint32_t kind = t ? t->GetKind() : K::kOther;
    const std::uint32_t bytes = valueBytes(t);
    const std::uint32_t v = masked(r.value, bytes);
    if (kind == K::kChar || isInteger(kind)) {
        if (base == Base::Hex) return hex(v);
        if (base == Base::Bin) return binaryDigits(bytes * 8, v) + "B";
        if (kind == K::kChar) return hex(v) + quotedChar(v);
        // The script form puts the decimal number behind the hexadecimal one: a signed short of
        // 0xFFFF gives "0xFFFF (-1)". Characters returned above have no decimal part.
        return hex(v) + " (" + integer(v, bytes, isSignedType(t)) + ")";
    }
    return sharedScalarText(t, r, base);
}

std::string pointeeText(FormatContext& c, ANSWER_tag& record, Base base) {
    const CVType* t = walkToInnermost(record);
    // With no type there is nothing to size a read by, so the target is not touched.
    if (!t) return "";
    const std::uint32_t kind = t->GetKind();
    const std::uint32_t bytes = valueBytes(t);
    const bool s = isSignedType(t);
    const std::uint32_t at = record.address;
    if (kind == K::kChar) {
        const auto value = c.reader.read(at, 1, s);
        if (!value) return "";
        // A signed read can carry sign bits above the byte; the character and the unsigned number
        // need the byte alone.
        const std::uint32_t u = *value & 0xFF;
        const std::string ch = quotedChar(u) + ")";
        if (base == Base::Hex) return "(" + hex(*value) + ch;
        if (base == Base::Bin) return "(" + binaryDigits(8, *value) + "B" + ch;
        return "(" + (s ? std::to_string(static_cast<std::int32_t>(*value)) : std::to_string(u)) + ch;
    }
    if (isInteger(kind) || kind == K::kWchar || kind == K::kFloat) {
        // Floats and wide characters are bit patterns here, so they are read without sign
        // extension even if their type says signed.
        const bool sign = s && kind != K::kFloat && kind != K::kWchar;
        const auto value = c.reader.read(at, bytes, sign);
        if (!value) return "";
        if (base == Base::Hex) return "(" + hex(*value) + ")";
        if (base == Base::Bin) return "(" + binaryDigits(bytes * 8, *value) + "B)";
        if (kind == K::kFloat) {
            const std::string f = floatText(*value);
            // A special class brings its own parentheses, so "(NaN)" does not become "((NaN))".
            return isFloatClass(f) ? f : "(" + f + ")";
        }
        return "(" + (sign ? std::to_string(static_cast<std::int32_t>(*value)) : std::to_string(*value)) + ")";
    }
    if (kind == K::kDouble || kind == K::kLongDouble || kind == K::kLongLong) {
        // The eight bytes are read as two words, and both must succeed; half a value is never
        // shown.
        const auto first = c.reader.read(at, 4, false);
        if (!first) return "";
        const auto second = c.reader.read(at + 4, 4, false);
        if (!second) return "";
        const bool big = c.reader.bigEndian();
        // On a big-endian target the word at the lower address is the high one, on a little-endian
        // target it is the low one.
        const std::uint32_t high = big ? *first : *second, low = big ? *second : *first;
        if (base == Base::Hex) return "(" + hex64(high, low) + ")";
        if (base == Base::Bin) {
            const std::string b = eightByteBinary(t, high, low);
            return "(" + b + ")";
        }
        const std::string d = eightByteDecimal(kind, s, high, low);
        return isFloatClass(d) ? d : "(" + d + ")";
    }
    // Other kinds, such as structures, bool and void, have no pointee text, and nothing is read
    // for them.
    return "";
}

// The caller writes the opening quote. A text without the closing one was therefore cut short: by
// the length limit, a refused read or an unprintable byte.
std::string charText(FormatContext& c, std::uint32_t address) {
    std::string text;
    for (std::uint32_t i = 0; i < kCharTextLength; ++i) {
        const auto byte = c.reader.read(address + i, 1, false);
        if (!byte) return text;  // a refused read is no end of the text
        if (*byte == 0) return text + "\"";
        if (!printable(*byte)) return text;
        text += static_cast<char>(*byte);
    }
    return text;
}

AddressTexts addressTexts(FormatContext& c, ANSWER_tag& record, std::int32_t radix, bool script) {
    AddressTexts out;
    const Base base = baseOf(radix);
    // Must come before walkToInnermost, which takes the pointer and array steps off record.type;
    // the stars and counts would be lost.
    out.type = decoratedTypeText(record.type, record.function, record.is_reference == 1);
    if (record.type) record.type = stripped(record.type);
    // A function answer ends here: its detail is the address range from the function record, and
    // the target is not read.
    if (record.function) {
        out.value = hex(record.address);
        out.detail = "Start Address " + hex(record.function->GetLowAddr()) + "\nEnd Address " +
                     hex(record.function->GetHighAddr()) + "\n";
        return out;
    }
    const CVType* t = record.type;
    const std::uint32_t kind = t ? t->GetKind() : K::kOther;
    if (kind == K::kPointer || kind == K::kPointerToMember) {
        const CVType* inner = walkToInnermost(record);
        const std::uint32_t innerKind = inner ? inner->GetKind() : K::kOther;
        // For a pointer the char text needs radix 2 as well as the flag; the array branch below
        // shows it in every radix. Address 0x2000 holding "abc" and a 0 byte gives 0x2000 "abc".
        if (c.displayString && endsAtCharText(inner) && radix == 2)
            out.value = pointerHead(record.address) + "\"" + charText(c, record.address);
        else if (c.displayString)
            out.value = hex(record.address);
        else if (types::isClass(innerKind) || innerKind == K::kArray ||
                 innerKind == K::kEnumeration || innerKind == K::kFunction)
            out.value = hex(record.address);
        else
            out.value = pointerHead(record.address) + pointeeText(c, record, base);
    } else if (types::isClass(kind)) {
        // An aggregate's value is only its address. t was taken before any walk, so the listing
        // gets the aggregate's own type.
        out.value = hex(record.address);
        if (script) out.detail = memberListing(c, t, record.address);
    } else if (kind == K::kArray) {
        const CVType* inner = walkToInnermost(record);
        if (c.displayString && endsAtCharText(inner))
            out.value = pointerHead(record.address) + "\"" + charText(c, record.address);
        else if (c.displayString)
            out.value = hex(record.address);
        else
            out.value = pointerHead(record.address) + pointeeText(c, record, base);
    } else if (kind == K::kFunction) {
        out.value = hex(record.address);
    }
    // For a kind none of the branches takes, value and detail stay empty and only the type text is
    // set.
    return out;
}

std::string scriptValueText(FormatContext& c, ANSWER_tag& record, Base base) {
    // References are removed too, so a reference to a pointer is handled as the pointer itself.
    record.type = stripped(record.type, true);
    const CVType* t = record.type;
    const std::uint32_t kind = t ? t->GetKind() : K::kOther;
    // Scalars use the value words of the record; from here on only its address counts.
    if (!types::isPointer(kind) && kind != K::kArray) return scalarScriptText(record, base);
    const CVType* inner = walkToInnermost(record);
    const std::uint32_t innerKind = inner ? inner->GetKind() : K::kOther;
    // Tested before the flag, so pointers to and arrays of these kinds show the bare address in
    // either setting.
    if (types::isAggregate(innerKind) || innerKind == K::kEnumeration)
        return hex(record.address);
    // With the flag on, only char text reads the target; other element types show the address
    // alone. The radix plays no part in this choice.
    if (c.displayString)
        return endsAtCharText(inner) ? hex(record.address) + " \"" + charText(c, record.address)
                                     : hex(record.address);
    return pointerHead(record.address) + pointeeText(c, record, base);
}

}  // namespace qel::core::expr::format
