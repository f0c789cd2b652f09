/*
 * Reads the parts that come around the debug and data parts of a module file, each from the
 * input's current position. The header yields the part offsets, the environment a single flag, and
 * the sections a table of names by index. Externals are not returned but added as global symbols
 * while they are read. The functions share no state except the input, and an unexpected code or
 * letter ends the reading with Ieee695FormatError.
 */
#include "core/loaders/ieee695/ieee695_file_parts.h"

#include "core/loaders/ieee695/ieee695_symbols.h"

namespace qel::core::loaders::ieee695 {
namespace {

// Environment attributes with fields of their own.
constexpr std::uint32_t kCreated = 50, kCommandLine = 51, kStatus = 52, kHost = 53, kTool = 54,
                        kComment = 55;
constexpr int kMostEnvironmentRecords = 7;
// Plain ASCII letters, because number() takes 0x80 off a letter byte: 0xC1 in the file arrives as
// 0x41, 'A'.
constexpr std::uint32_t kAbsolute = 'A', kCommon = 'C', kSectionS = 'S';
constexpr std::uint32_t kAtiAttributeA = 8, kAtiAttributeB = 19;

}  // namespace

Ieee695PartOffsets Ieee695_ReadHeader(Ieee695Input& in) {
    // Zeroed at the start, so a part without an ASW record keeps offset 0.
    Ieee695PartOffsets offsets{};
    in.expect(record::kModuleBegin);
    in.name();  // processor
    in.name();  // module
    in.expect(record::kAddressDesc);
    in.skipNumbers(3);
    for (;;) {
        const auto next = in.peek();
        // The file may end after any complete ASW record; that finishes the header without an
        // error.
        if (!next) return offsets;
        in.byte();
        if (*next != record::kAssign) return offsets;
        in.expect(letter::kW);
        const std::uint8_t index = in.byte();
        // The index comes from the file and the array has eight slots, so 7 is the last one that
        // may be written.
        if (index >= part::kCount) throw Ieee695FormatError();
        offsets[index] = in.number();
    }
}

bool Ieee695_ReadEnvironment(Ieee695Input& in) {
    in.expect(record::kName);
    // The name is read as a number: the part's NN carries an empty name.
    in.skipNumbers(2);
    for (int i = 0; i < kMostEnvironmentRecords; ++i) {
        // Record codes can be read this way because number() returns bytes from 0xE0 up unchanged;
        // 0xF1 arrives as kAttribute.
        const std::uint32_t code = in.number();
        // A section record means that the environment is over and no comment switched revision F
        // on. Its code has been consumed by now.
        if (code == record::kSectionType) return false;
        if (code != record::kAttribute) throw Ieee695FormatError();
        in.expect(letter::kN);
        in.skipNumbers(2);
        switch (in.number()) {
            case kCreated: in.skipNumbers(6); break;
            case kCommandLine: in.name(); break;
            case kStatus:
            case kHost: in.number(); break;
            case kTool:
                // The fourth field is optional. When a record code such as 0xF1 stands in its
                // place, number() has taken just that one byte, so a single unread() gives it back
                // to the loop.
                in.skipNumbers(3);
                // A record code here belongs to the next record.
                if (in.number() > record::kFirstCode) in.unread();
                break;
            // The first comment decides the result and ends the reading, even if more records
            // follow. The text must match exactly.
            case kComment: return in.name() == "REV.F";
            default: break;
        }
    }
    return false;
}

Ieee695SectionTable Ieee695_ReadSections(Ieee695Input& in) {
    Ieee695SectionTable sections;
    while (in.peek() == record::kSectionType) {
        in.byte();
        const std::uint32_t index = in.number();
        const std::uint32_t type = in.number();
        // An absolute section carries a second letter, S, and a common one does not.
        if (type == kAbsolute) {
            if (in.number() != kSectionS) throw Ieee695FormatError();
        } else if (type != kCommon) {
            throw Ieee695FormatError();
        }
        // The access letter is optional and is compared as a raw byte, since peek() does not
        // convert letters as number() does. If it is absent, this byte is already the length of
        // the name.
        const auto access = in.peek();
        if (access == letter::kAccessP || access == letter::kAccessR || access == letter::kAccessD) in.byte();
        std::string name = in.name();
        // Alignment, ASS and ASL records may follow in any order and number; they are read past,
        // and the first other record ends the section.
        for (bool more = true; more;) {
            const auto next = in.peek();
            if (next == record::kSectionAlign) {
                in.byte();
                in.skipNumbers(2);
            } else if (next == record::kAssign) {
                in.byte();
                const auto which = in.peek();
                if (which == letter::kS || which == letter::kL) {
                    in.byte();
                    in.skipNumbers(2);
                } else {
                    more = false;
                }
            } else {
                more = false;
            }
        }
        sections[index] = std::move(name);
    }
    return sections;
}

// Each external is a fixed sequence of NI, ATI and ASI records, and the name and type code from
// the first two are kept until ASI supplies the value.
void Ieee695_ReadExternals(Ieee695Input& in) {
    Ieee695BitPairs pairs;
    while (in.peek() == record::kExternal) {
        in.byte();
        in.number();
        const std::string name = in.name();
        in.expect(record::kAttribute);
        in.expect(letter::kI);
        in.number();
        const std::uint32_t typeCode = in.number();
        const std::uint32_t attribute = in.number();
        if (attribute != kAtiAttributeA && attribute != kAtiAttributeB) throw Ieee695FormatError();
        in.number();
        in.expect(record::kAssign);
        in.expect(letter::kI);
        in.number();
        pairs.add(SymbolScope::Global, typeCode, name, in.number());
    }
}

}  // namespace qel::core::loaders::ieee695
