// The part loop and what every block kind shares: the built-in types,
// variables placed by ASN records, and the ATI and ATX records that are read
// past.
#include <memory>

#include "core/debuginfo/cv_location.h"
#include "core/debuginfo/cv_type_records.h"
#include "core/debuginfo/cv_variable.h"
#include "core/loaders/ieee695/ieee695_basic_types.h"
#include "core/loaders/ieee695/ieee695_codes.h"
#include "core/loaders/ieee695/ieee695_debug_reader.h"
#include "core/loaders/ieee695/ieee695_registration.h"
#include "core/loaders/load_error.h"
#include "core/loaders/load_progress.h"

namespace qel::core::loaders::ieee695 {
namespace {

// Registers 0 to 31 have an operation each: register 5 becomes 0x50 + 5 = 0x55 without an operand,
// while register 40 becomes kOpRegX with operand 40.
constexpr std::uint32_t kDirectRegisters = 32;

std::unique_ptr<CVLocation> step(std::uint32_t operation, std::uint32_t operand, std::uint32_t count) {
    auto s = std::make_unique<CVLocationImpl>();
    s->SetOp(operation);
    s->SetOperand1(operand);
    s->SetOperandCount(count);
    return s;
}

}  // namespace

// The input and the section table are held by reference, so both must outlive the reader.
Ieee695DebugReader::Ieee695DebugReader(Ieee695Input& in, const Ieee695SectionTable& sections,
                                       std::int32_t crossType, bool revisionF)
    : in_(in), sections_(sections), crossType_(crossType), revisionF_(revisionF) {}

// Runs until the next byte is not a BB code, or until the input ends. Each block method must
// therefore consume its block completely, or the loop stops early or meets a wrong block number.
void Ieee695DebugReader::read(std::uint32_t partSize) {
    // These come first because typeId() passes indices up to 0xFF through unchanged, so blocks can
    // refer to built-in types directly.
    addBasicTypes();
    LoadProgress progress(partSize, "Loading", "Loading the debug infomation.");
    while (in_.peek() == record::kBlockBegin) {
        in_.byte();
        switch (in_.byte()) {
            case block::kTypes:
                typeBlockSeen_ = true;
                typeBlock();
                break;
            case block::kModule:
                moduleBlock();
                // Type indices restart in each module, and moving the base keeps their ids apart.
                // With count_ at 12, index 0x100 of the next module becomes id 0x10C.
                base_ = count_;
                break;
            case block::kLines: lineBlock(1); break;
            case block::kAsmModule:
                asmModuleBlock();
                typeBlockSeen_ = false;
                break;
            default: throw Ieee695FormatError();
        }
        if (!progress.Update(in_.position())) throw CLoadError(load_errors::kCancelled);
    }
}

void Ieee695DebugReader::addBasicTypes() {
    // The id is passed explicitly because it is not the row's position: the table jumps from 0x1B
    // to 0x20.
    for (const Ieee695BasicType& row : kIeee695BasicTypes)
        registerBasicType(row.name, std::make_unique<CVBaseType>(row.kind, row.size, row.isSigned), row.id);
}

// The variable takes its name from currentName_, so the caller must have read that first. An
// attribute other than the four handled here gives false, and nothing is registered.
bool Ieee695DebugReader::makeVariable(std::uint32_t type, std::uint32_t attribute, std::uint32_t context,
                                      std::uint32_t value) {
    auto variable = std::make_unique<CVVariableImpl>();
    variable->SetType(type);
    variable->SetAccessibility(1);
    std::unique_ptr<CVLocation> where;
    eScope scope = kScopeLocal;
    switch (attribute) {
        case kAutomatic: where = step(kOpFrameBase, value, 1); break;
        case kRegister:
            where = value < kDirectRegisters ? step(kOpReg0 + value, 0, 0) : step(kOpRegX, value, 1);
            break;
        case kStatic:
            variable->SetExternalFlag(1);
            where = step(kOpConstU, value, 1);
            // A static of the module context belongs to the file; one declared in a function stays
            // in the local scope.
            scope = context == kModuleContext ? kScopeFile : kScopeLocal;
            break;
        case kGlobal:
            variable->SetExternalFlag(1);
            where = step(kOpConstU, value, 1);
            scope = kScopeGlobal;
            break;
        default: return false;
    }
    // Inside an unnamed block outside every function no local scope is open, so the variable goes
    // to the file scope instead.
    if (scope == kScopeLocal && localScopesOpen_ == 0 && fileLevelBlocks_ > 0) scope = kScopeFile;
    // release() gives up the unique_ptr's ownership, leaving the location list with the raw
    // pointer.
    variable->GetLocation()->push_back(where.release());
    registerVariable(currentName_, std::move(variable), in_.position(), scope);
    return true;
}

Ieee695DebugReader::BlockHeader Ieee695DebugReader::blockHeader() {
    BlockHeader header;
    in_.number();
    header.name = in_.name();
    in_.number();  // stack size
    header.typeIndex = in_.number();
    // The start is read with value() because it may be an expression with function codes, which
    // ends at the next record code or at 0x90.
    header.start = in_.value();
    return header;
}

void Ieee695DebugReader::readAti() {
    in_.number();
    const std::uint32_t x = in_.number();
    in_.number();
    // The last field is present only when the second number is not zero.
    if (x != 0) in_.number();
}

void Ieee695DebugReader::readAtx() {
    in_.number();
    // Takes up to three optional numbers and stops at the first byte that starts a record.
    for (int i = 0; i < 3 && in_.fieldFollows(); ++i) in_.number();
}

}  // namespace qel::core::loaders::ieee695
