// Module blocks (BB3) with their global function (BB4) and local (BB6)
// blocks: file scopes, functions, local scopes and variables.
#include <memory>

#include "core/debuginfo/cv_function.h"
#include "core/loaders/ieee695/ieee695_codes.h"
#include "core/loaders/ieee695/ieee695_debug_reader.h"
#include "core/loaders/ieee695/ieee695_registration.h"

namespace qel::core::loaders::ieee695 {
namespace {

// More ATN attributes a function block reads fields for.
constexpr std::uint32_t kRegisterPair = 10,
                        kDescription = 62, kLocationList = 63, kBlockAttributes = 64;
// The tag that must come first in a block attribute, ahead of its count; moduleAtn throws on any
// other number.
constexpr std::uint32_t kBlockAttributesTag = 50;

// An ATN may end with an optional number. When the next byte is one of these record codes the
// number is absent, and reading it anyway would swallow the start of the next record.
bool endsAttributeFields(std::uint8_t b) {
    return b == record::kBlockBegin || b == record::kBlockEnd || b == record::kName ||
           b == record::kAttribute || b == record::kAssign;
}

}  // namespace

// Reads records until BE. Names and ATN fields arrive before the address that completes a
// variable, so they are kept in members (currentName_, moduleAtn_) between turns of the loop.
void Ieee695DebugReader::moduleBlock() {
    in_.number();
    currentName_ = in_.name();
    // A type block registers a file scope itself, so this is done only when none was seen. The
    // position just after the name serves as the scope's id.
    if (!typeBlockSeen_) registerFileScope(currentName_, in_.position());
    unnamedDepth_ = 0;
    for (;;) {
        switch (in_.byte()) {
            case record::kAssign:
                // ASN with N gives the address of the variable that the last ATN described. With
                // any other letter just that letter is consumed, and the loop then needs a record
                // code next.
                if (in_.peek() == letter::kN) {
                    in_.byte();
                    in_.number();
                    const std::uint32_t value = in_.value();
                    // At module level an address that makes no variable ends the part as
                    // malformed, whereas functionRecords ignores the same result.
                    if (!makeVariable(moduleAtn_.type, moduleAtn_.attribute, kModuleContext, value))
                        throw Ieee695FormatError();
                } else {
                    in_.byte();
                }
                break;
            case record::kName:
                in_.number();
                currentName_ = in_.name();
                break;
            case record::kAttribute:
                switch (in_.byte()) {
                    case letter::kI: readAti(); break;
                    case letter::kN: moduleAtn(); break;
                    case letter::kX: readAtx(); break;
                    default: throw Ieee695FormatError();
                }
                break;
            case record::kBlockBegin: {
                const std::uint32_t kind = in_.number();
                // Only function and local blocks may stand in a module. Their depth starts at 1
                // and grows with each nested block, so functionBlock can bound the recursion.
                if (kind != block::kFunction && kind != block::kLocal) throw Ieee695FormatError();
                functionBlock(kind, 1);
                unnamedDepth_ = 0;
                break;
            }
            case record::kBlockEnd: return;
            default: throw Ieee695FormatError();
        }
    }
}

// Keeps the fields in moduleAtn_ for the ASN that follows, and consumes whatever the attribute
// adds, so that moduleBlock finds a record code next.
void Ieee695DebugReader::moduleAtn() {
    moduleAtn_.index = in_.number();
    moduleAtn_.type = typeId(in_.number());
    moduleAtn_.attribute = in_.number();
    switch (moduleAtn_.attribute) {
        case kBlockAttributes: {
            if (in_.number() != kBlockAttributesTag) throw Ieee695FormatError();
            const std::uint32_t count = in_.number();
            // The count comes from the file, so it is held against the bytes left before it drives
            // the loop.
            in_.requireCount(count);
            for (std::uint32_t i = 0; i < count; ++i) {
                // The nested ATN and ASN entries are read only to get past them; nothing in them
                // is kept, and moduleAtn_ stays as it was.
                const auto next = in_.peek();
                if (next == record::kAttribute) {
                    in_.byte();
                    in_.expect(letter::kN);
                    in_.skipNumbers(3);
                    in_.name();
                } else if (next == record::kAssign) {
                    in_.byte();
                    in_.expect(letter::kN);
                    in_.number();
                    in_.value();
                }
            }
            break;
        }
        case kStatic:
        case kGlobal: {
            // At the file's end peek gives no value, and the optional number is then taken as
            // absent.
            const auto next = in_.peek();
            if (next && !endsAttributeFields(*next)) in_.number();
            break;
        }
        default: break;
    }
}

void Ieee695DebugReader::functionBlock(std::uint32_t kind, int depth) {
    // Blocks nest by recursion, so a file with endless nesting must be stopped before it exhausts
    // the stack.
    if (depth > kDeepestNesting) throw Ieee695FormatError();
    const BlockHeader header = blockHeader();
    // A local block without a name is a plain scope. A named local block is treated as a function,
    // just like a function block.
    if (kind == block::kLocal && header.name.empty()) unnamedBlock(header, depth);
    else namedFunction(kind, header, depth);
}

// Opens a scope, reads the records inside it and closes it. The scope must exist before the
// records are read, because nested blocks open theirs inside it, while its end is known only from
// the closing BE.
void Ieee695DebugReader::unnamedBlock(const BlockHeader& header, int depth) {
    ++unnamedDepth_;
    // Outside every function the database has no scope to hold the block;
    // its variables then belong to the module's file scope.
    const bool opened = LoadDebugInfo::AddSubScope(header.start, 0) != nullptr;
    // One of the two counters is raised for the time the records are read and lowered afterwards.
    // namedFunction looks at localScopesOpen_ to choose the kind of scope it opens.
    if (opened) ++localScopesOpen_;
    else ++fileLevelBlocks_;
    const std::uint32_t end = functionRecords(block::kLocal, depth);
    // With an end value of 0x10F the outermost block closes at 0x110 and a nested one at 0x10F.
    // Only unnamed blocks are counted, so a block directly inside a function is outermost too.
    if (opened) {
        // The outermost block's end value is its last address.
        LoadDebugInfo::EndScope(unnamedDepth_ == 1 ? end + 1 : end);
        --localScopesOpen_;
    } else {
        --fileLevelBlocks_;
    }
    --unnamedDepth_;
}

// Registers the function first, then opens its scope, reads its records and fills in the end
// address that only the closing BE gives.
void Ieee695DebugReader::namedFunction(std::uint32_t kind, const BlockHeader& header, int depth) {
    auto function = std::make_unique<CVFunctionImpl>();
    // Index 0 means no type. Other indexes are raised by base_, as typeBlock does when it
    // registers types; one that finds no record leaves the return type 0.
    const CVType* type = header.typeIndex == 0 ? nullptr : LoadDebugInfo::id2type(header.typeIndex + base_);
    function->SetReturnType(type ? type->GetReturnType() : 0);
    function->SetAccessibility(1);
    function->SetLowAddr(header.start);
    function->SetArtificialFlag(0);
    function->SetExternalFlag(1);
    // The position after the header is the function's id. It is kept because the record is handed
    // over on the next line and can later be reached only by looking it up.
    const std::uint32_t id = in_.position();
    registerFunction(header.name, std::move(function), id);
    // A function inside a function gets a scope inside it: a new outermost
    // scope would close the enclosing one, whose end would then close the
    // file scope instead.
    CVLocalScope* scope = localScopesOpen_ > 0
                              ? LoadDebugInfo::AddSubLocalScope(header.name.c_str(), header.start, 0)
                              : LoadDebugInfo::AddLocalScope(header.name.c_str(), header.start, 0);
    // These fields are read even when no scope was opened, since functionRecords would otherwise
    // take them for records.
    const std::int32_t frameOffset = revisionF_ ? revisionFFrameOffset() : 0;
    // Only a scope that was really opened is counted and later ended; ending one that was refused
    // would close an enclosing scope.
    if (scope) {
        scope->SetOffsetFromPrevFBpos(frameOffset);
        ++localScopesOpen_;
    }
    const std::uint32_t end = functionRecords(kind, depth);
    // The end value is used as it stands, without the one added for an outermost unnamed block.
    if (CVFunction* made = LoadDebugInfo::id2func(id)) made->SetHighAddr(end);
    if (scope) {
        LoadDebugInfo::EndScope(end);
        --localScopesOpen_;
    }
}

// Revision-F function blocks carry a fixed run of fields after the header;
// only its last number, the frame offset, is used.
std::int32_t Ieee695DebugReader::revisionFFrameOffset() {
    // Seven single bytes and ten numbers, in this order, come before the offset. Bytes and numbers
    // are read by different calls, so the order must be kept exactly.
    in_.byte();
    in_.skipNumbers(2);
    in_.byte();
    in_.byte();
    in_.skipNumbers(5);
    in_.byte();
    in_.byte();
    in_.skipNumbers(2);
    in_.byte();
    in_.byte();
    in_.number();
    // The offset is signed: 0xFFFFFFFC stands for -4.
    return static_cast<std::int32_t>(in_.number());
}

// The records of a function or local block up to its BE; the end value.
std::uint32_t Ieee695DebugReader::functionRecords(std::uint32_t context, int depth) {
    // The attribute state is local to the call, so a nested block starts with its own and leaves
    // this one untouched when it returns.
    Atn atn;
    std::uint32_t lastAsn = 0;
    for (;;) {
        switch (in_.byte()) {
            case record::kAssign: {
                in_.expect(letter::kN);
                const std::uint32_t index = in_.number();
                // A second address for the same index is consumed but makes no further variable.
                // The comparison starts from 0, so a first index of 0 is passed over as well.
                if (index == lastAsn) {
                    in_.value();
                } else {
                    lastAsn = index;
                    const std::uint32_t value = in_.value();
                    makeVariable(atn.type, atn.attribute, context, value);
                }
                break;
            }
            case record::kName:
                in_.number();
                currentName_ = in_.name();
                break;
            case record::kAttribute:
                switch (in_.byte()) {
                    case letter::kI: readAti(); break;
                    case letter::kN: functionAtn(atn, context); break;
                    case letter::kX: readAtx(); break;
                    default: throw Ieee695FormatError();
                }
                break;
            case record::kBlockBegin:
                // Inside a function only local blocks may nest.
                if (in_.number() != block::kLocal) throw Ieee695FormatError();
                functionBlock(block::kLocal, depth + 1);
                break;
            case record::kBlockEnd: return in_.value();
            default: throw Ieee695FormatError();
        }
    }
}

void Ieee695DebugReader::functionAtn(Atn& atn, std::uint32_t context) {
    const std::uint32_t index = in_.number();
    const std::uint32_t type = typeId(in_.number());
    const std::uint32_t attribute = in_.number();
    // The same NN index again describes the same variable once more.
    const bool repeated = index == atn.index;
    atn = {index, type, attribute};
    // The location of these two attributes is a number in the ATN itself, so the variable is made
    // here and not at an ASN.
    if ((attribute == kAutomatic || attribute == kRegister) && !repeated)
        makeVariable(type, attribute, context, in_.number());
    // A record code next means that the attribute carries no further fields.
    if (!in_.fieldFollows()) return;
    switch (attribute) {
        case kStatic: in_.number(); break;
        case kRegisterPair:
            // The variable is placed in the first register of the pair; the second number is read
            // and dropped.
            if (!repeated) makeVariable(type, kRegister, context, in_.number());
            in_.number();
            break;
        case kLocationList: {
            in_.number();
            const std::uint32_t groups = in_.number();
            // Each group is four numbers of at least one byte. The product is taken in 64 bits,
            // because 0x40000000 groups times 4 would wrap to 0 in 32.
            in_.requireCount(std::uint64_t{groups} * 4);
            bool frame = false, inRegister = false, done = false;
            // The fourth number of a group is either a marker or the value for the marker before
            // it. Fourth numbers 1, 8 make an automatic variable at 8; 2, 5 make a register
            // variable in 5. Other numbers outside such a pair are passed over.
            for (std::uint32_t g = 0; g < groups; ++g) {
                in_.skipNumbers(3);
                const std::uint32_t v = in_.number();
                if (frame) {
                    if (!repeated) makeVariable(type, kAutomatic, context, v);
                    frame = false;
                    done = true;
                } else if (inRegister) {
                    // Once a frame location has been used, a later register location makes no
                    // second variable.
                    if (!done && !repeated) makeVariable(type, kRegister, context, v);
                    inRegister = false;
                } else if (v == 1 || v == 9) {
                    frame = true;
                } else if (v == 2 || v == 10) {
                    inRegister = true;
                }
            }
            break;
        }
        case kDescription: in_.skipNumbers(2); break;
        default: break;
    }
}

}  // namespace qel::core::loaders::ieee695
