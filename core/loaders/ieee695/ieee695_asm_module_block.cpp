// Assembler module blocks (BB10): objects with their local labels, symbols
// and bit symbols, and their module-section blocks (BB11) as sections.
#include <array>

#include "core/loaders/ieee695/ieee695_codes.h"
#include "core/loaders/ieee695/ieee695_debug_reader.h"
#include "core/loaders/ieee695/ieee695_symbols.h"
#include "core/loaders/load_kinds.h"
#include "core/symbols/symtab.h"

namespace qel::core::loaders::ieee695 {
namespace {

// Indexed by the section type number that moduleSection reads, so the order matters: type 3 gives
// "ROM", and 6 or more is rejected there.
constexpr std::array<const char*, 6> kSectionAttributes{"MIX", "PROG", "RAM", "ROM", "STACK", "MEMORY"};

}  // namespace

// Every field is read whatever the cross type is, because the next record is found only by reading
// past this one; makeSymbols holds back just the registrations. A symbol is spread over records:
// NN leaves its name in currentName_, ATN its type code, and the ASN that brings the value adds
// the symbol.
void Ieee695DebugReader::asmModuleBlock() {
    // With cross type 5 the symbol file makes the objects, symbols and sections.
    const bool makeSymbols = crossType_ != kCrossTypeWithIeee;
    Ieee695BitPairs pairs;
    std::uint32_t typeCode = 0;
    in_.number();
    const std::string module = in_.name();
    if (makeSymbols) ieee695Registered(SYMTAB_AddObject(module.c_str(), 1, 0));
    in_.name();    // input file
    in_.number();  // tool type
    // The version and the date are optional. A byte below 0xE0 continues this record, while a
    // higher one already starts the next.
    if (in_.fieldFollows()) in_.name();  // version
    if (in_.fieldFollows()) in_.skipNumbers(6);  // date and time
    for (;;) {
        switch (in_.byte()) {
            case record::kAssign: {
                in_.expect(letter::kN);
                in_.number();
                const std::uint32_t value = in_.value();
                if (makeSymbols) pairs.add(SymbolScope::Local, typeCode, currentName_, value);
                break;
            }
            case record::kName:
                in_.number();
                currentName_ = in_.name();
                break;
            case record::kAttribute:
                in_.expect(letter::kN);
                in_.number();
                typeCode = in_.number();
                in_.skipNumbers(2);
                if (in_.fieldFollows()) in_.number();
                break;
            case record::kBlockBegin:
                in_.number();
                // moduleSection reads its block's own BE and the size behind it, so a BE met by
                // this loop closes the assembler module block itself.
                moduleSection(module);
                break;
            case record::kBlockEnd: return;
            default: throw Ieee695FormatError();
        }
    }
}

void Ieee695DebugReader::moduleSection(const std::string& moduleName) {
    in_.number();
    in_.name();
    const std::uint32_t type = in_.number();
    const std::uint32_t index = in_.number();
    const std::uint32_t start = in_.number();
    // The byte 0x90 announces one more number. It has to be peeked at, since without it the next
    // byte is the block's BE.
    if (in_.peek() == kValueStop) {
        in_.byte();
        in_.number();
    }
    in_.byte();  // the block's BE
    const std::uint32_t size = in_.number();
    // The return comes after the size is read, leaving the input at the next record for
    // asmModuleBlock. In this mode an unknown section index or type is no error.
    if (crossType_ == kCrossTypeWithIeee) return;
    const auto section = sections_.find(index);
    if (section == sections_.end() || type >= kSectionAttributes.size()) throw Ieee695FormatError();
    // An empty section is valid input but gets no table entry.
    if (size != 0)
        ieee695Registered(SYMTAB_AddSection(section->second.c_str(), start, size, kSectionAttributes[type],
                                            moduleName.c_str()));
}

}  // namespace qel::core::loaders::ieee695
