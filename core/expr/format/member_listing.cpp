/*
 * Lists the data members of an aggregate, one text line each, with values read from the target
 * through the context's reader. memberListing goes over the members, memberLine builds the type
 * and name part and works out the address, and objectText or bitFieldLine supplies the value. A
 * value that cannot be read comes back as an empty optional and becomes a placeholder on its own
 * line, so one bad member does not stop the listing.
 */
#include "core/expr/format/member_listing.h"

#include "core/api/cexp.h"
#include "core/debuginfo/cv_type.h"
#include "core/debuginfo/cv_variable.h"
#include "core/debuginfo/type_kind.h"
#include "core/expr/format/number_texts.h"
#include "core/expr/format/type_chain.h"
#include "core/expr/format/type_texts.h"
#include "core/expr/format/value_texts.h"
#include "core/expr/operand_reads.h"
#include "core/expr/type_walk.h"

#include <optional>

namespace qel::core::expr::format {

namespace {

namespace K = TypeKind;

constexpr const char* kTooComplex = "\n  Expression is too complex to examine.\n";
constexpr const char* kUnplaced = "<un-use>";

std::uint32_t nearOrFar(const CVType* pointerType, std::uint32_t address) {
    // A near pointer keeps only its low 16 bits, so 0x00FF1234 becomes 0x1234.
    return types::isNearPointer(pointerType) ? address & 0xFFFFu : address;
}

std::string enumeratorText(const CVType* t, std::uint32_t raw) {
    const std::uint32_t bytes = valueBytes(t);
    const std::uint32_t low = masked(raw, bytes);
    const std::int32_t s = signExtended(raw, bytes);
    // Enumerators are looked up by their signed value. A one-byte 0xFF is searched as -1, and
    // without a matching name it shows as empty quotes followed by 0xFF (-1).
    const char* name = t->GetEnumName(static_cast<std::uint32_t>(s));
    return "\"" + std::string(name ? name : "") + "\" " + hex(low) + " (" + std::to_string(s) + ")";
}

std::optional<std::string> bitFieldLine(FormatContext& c, const CVVariable& member, const CVType* declared,
                         const CVType* strippedType, std::uint32_t address) {
    const bool big = c.reader.bigEndian();
    std::uint32_t b = member.GetBitOffset();
    if (big) {
        // In big-endian order whole bytes of the bit offset move into the address: offset 10
        // becomes one byte further and bit 2. An external member keeps its address, and just the
        // remainder of the offset is used.
        if (!member.IsExternal()) address += b / 8;
        b %= 8;
    }
    const std::uint32_t s = valueBytes(declared ? stripped(declared) : nullptr);
    const auto r = c.reader.read(address, s, false);
    if (!r) return std::nullopt;
    const std::uint32_t w = member.GetBitSize();
    // Widths of 32 and more get a full mask, because shifting by the full width is undefined; a
    // width of 0 gives an empty mask.
    const std::uint32_t mask = w == 0 ? 0 : (w >= 32 ? ~0u : (1u << w) - 1);
    // The offset counts from the most significant bit of the unit. With two bytes, offset 3 and
    // width 5 the shift is 16 - 3 - 5 = 8. A shift outside 0 to 31 yields a field of 0.
    const int shift = static_cast<int>(s * 8) - static_cast<int>(b) - static_cast<int>(w);
    const std::uint32_t f = (shift >= 0 && shift < 32 ? *r >> shift : 0) & mask;
    // The field's top bit is its sign. A signed three-bit field holding 6 is extended to
    // 0xFFFFFFFE and shown as 0x6 (-2) [110B], the hex part keeping the raw bits.
    if (isSignedType(strippedType) && w > 0 && (f >> (w - 1) & 1u)) {
        const std::uint32_t e = f | ~mask;
        return hex(f) + " (" + std::to_string(static_cast<std::int32_t>(e)) + ") [" +
               binaryDigits(w, e) + "B]";
    }
    return hex(f) + " (" + std::to_string(f) + ") [" + binaryDigits(w, f) + "B]";
}

// The value of an object of stripped type t at address, as a member line
// shows it (pointer, aggregate, array, enumeration and scalars).
// Nothing when the object itself cannot be read.
std::optional<std::string> objectText(FormatContext& c, ANSWER_tag& record, const CVType* t,
                                      std::uint32_t address) {
    const std::uint32_t kind = t->GetKind();
    if (types::isPointer(kind)) {
        const auto p = c.reader.pointer(address);
        if (!p) return std::nullopt;
        // The record receives the pointer's content, not the place where the pointer lies, because
        // the text describes what it points to.
        record.address = nearOrFar(t, *p);
        record.type = t;
        return scriptValueText(c, record, Base::Dec);
    }
    // A nested aggregate shows only its address, which keeps the listing one level deep.
    if (types::isClass(kind)) return hex(address);
    if (kind == K::kArray) {
        record.address = address;
        record.type = t;
        return scriptValueText(c, record, Base::Dec);
    }
    if (kind == K::kEnumeration) {
        const auto v = c.reader.read(address, valueBytes(t), false);
        if (!v) return std::nullopt;
        return enumeratorText(t, *v);
    }
    if (types::isEightByte(kind)) {
        const auto first = c.reader.read(address, 4, false);
        // The second half is read only if the first succeeded, so testing the second covers both.
        // In big-endian order the word at the lower address is the high half, hence the swap
        // below.
        const auto second = first ? c.reader.read(address + 4, 4, false) : std::nullopt;
        if (!second) return std::nullopt;
        const bool big = c.reader.bigEndian();
        record.value = big ? *second : *first;
        record.value_high = big ? *first : *second;
        record.type = t;
        return scalarScriptText(record, Base::Dec);
    }
    // A float is read without sign extension because its bits are a pattern, not an integer. The
    // value is cut back to the type's width afterwards.
    const auto v = c.reader.read(address, valueBytes(t), isSignedType(t) && kind != K::kFloat);
    if (!v) return std::nullopt;
    record.value = masked(*v, valueBytes(t));
    record.type = t;
    return scalarScriptText(record, Base::Dec);
}

std::string memberLine(FormatContext& c, const CVVariable& member, std::uint32_t base) {
    const CVType* declared = types::byId(member.GetType());
    const CVType* strippedType = declared ? stripped(declared) : nullptr;
    ANSWER_tag record{};
    record.type = declared;
    record.member = &member;
    record.is_reference =
        strippedType && strippedType->GetKind() == K::kReference ? 1 : 0;
    const std::string typeText = decoratedTypeText(declared, nullptr, record.is_reference == 1);
    const char* name = member.GetName();
    std::string line;
    if (name && *name && member.IsBitField())
        line = "\t(" + typeText + " :" + std::to_string(member.GetBitSize()) + ") " + name + " = ";
    else if (name && *name)
        line = "\t(" + typeText + ") " + name + " = ";
    else
        line = "\t(" + typeText + ") [no name] = ";
    const std::optional<std::uint32_t> location = locationOffset(member.GetLocation());
    if (!location || !strippedType) return line + kUnplaced + "\n";
    // An external member has an absolute location, while the others are offsets into the object:
    // base 0x1000 with offset 4 gives 0x1004.
    const std::uint32_t address = member.IsExternal() ? *location : base + *location;
    const std::uint32_t kind = strippedType->GetKind();
    // A reference is stored as a pointer. It is followed here so that the line shows the object
    // referred to, with a near address cut to 16 bits first.
    if (kind == K::kReference) {
        const auto referred = c.reader.pointer(address);
        if (!referred) return line + kUnplaced + "\n";
        const CVType* target = stripped(strippedType, true);
        const auto text = target ? objectText(c, record, target, nearOrFar(strippedType, *referred))
                                 : std::nullopt;
        return line + text.value_or(kUnplaced) + "\n";
    }
    const auto text = member.IsBitField() && !types::isPointer(kind)
                          ? bitFieldLine(c, member, declared, strippedType, address)
                          : objectText(c, record, strippedType, address);
    return line + text.value_or(kUnplaced) + "\n";
}

}  // namespace

std::string memberListing(FormatContext& c, const CVType* aggregate, std::uint32_t address) {
    std::string text;
    const CVVariableList* members = aggregate ? aggregate->GetMembers() : nullptr;
    if (!members) return text;
    std::size_t listed = 0;
    for (const CVVariable* member : *members) {
        if (!member) continue;
        // The limit is tested before a line is added, so exactly 21 members are listed in full and
        // the message appears only when a 22nd exists. Null entries do not count.
        if (listed == kMaxMemberLines) return text + kTooComplex;
        text += memberLine(c, *member, address);
        ++listed;
    }
    return text;
}

}  // namespace qel::core::expr::format
