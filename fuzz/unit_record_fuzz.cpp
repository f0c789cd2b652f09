// Feeds damaged whole-unit records of the on-demand database to the unit
// reader: every input must end in a rebuilt unit or a refusal with a reason,
// never a crash, a stray access or a runaway recursion. Half the inputs are
// taken as they come; the other half patch bytes of a valid unit, so that
// the damage reaches the records deep inside it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/cppdb/cv_ondemand_file_scope.h"
#include "core/debuginfo/cv_function.h"
#include "core/debuginfo/cv_location.h"
#include "core/debuginfo/cv_type_records.h"
#include "core/debuginfo/cv_variable.h"
#include "core/debuginfo/type_kind.h"
#include "core/debuginfo/unit_image.h"
#include "core/debuginfo/unit_writer.h"

namespace {

std::vector<char> validUnit() {
    CVOnDemandFileScope unit("unit.c", 0x100, 0x1FF, 7);
    unit.AddSrcName("unit.h");
    auto* function = new CVLocalScopeImpl(0x100, 0x17F, 7);
    auto* step = new CVLocationImpl;
    step->SetOp(0x91);
    function->GetFrameBase()->push_back(step);
    auto* block = new CVLocalScopeImpl(0x110, 0x12F, 7);
    function->AddSubScope(block);
    block->AddSubScope(new CVLocalScopeImpl(0x118, 0x11F, 7));
    unit.GetLocalScopes().push_back(function);
    auto* variable = new CVVariableImpl;
    variable->SetType(3);
    unit.AddVariable(40, variable);
    block->AddVariableName("v", 40);
    auto* f = new CVFunctionImpl;
    f->SetLowAddr(0x100);
    f->SetHighAddr(0x17F);
    unit.AddFunction(30, f);
    unit.AddFunctionName("f", 30);
    unit.AddType(3, new CVBaseType(TypeKind::kInt, 4, true));
    unit.AddTypeName("int", 3);
    UnitWriter out;
    unit.Write(out);
    std::vector<char> bytes(out.bytes().size());
    std::memcpy(bytes.data(), out.bytes().data(), bytes.size());
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<char> valid = validUnit();
    std::vector<char> payload;
    if (size > 0 && (data[0] & 1)) {
        payload = valid;
        for (std::size_t i = 1; i + 2 < size; i += 3) {
            const std::size_t at = (std::size_t{data[i]} << 8 | data[i + 1]) % payload.size();
            payload[at] = static_cast<char>(data[i + 2]);
        }
        if (size > 1 && data[size - 1] < payload.size()) payload.resize(payload.size() - data[size - 1] % 8);
    } else {
        payload.assign(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    }
    UnitImage image(std::move(payload));
    if (CVOnDemandFileScope* unit = CVOnDemandFileScope::ReadUnit(image, 7)) {
        for (std::uint32_t address : {0x100u, 0x118u, 0x17Fu})
            if (CVLocalScope* scope = unit->FindScope(address)) scope->FindVariableId("v");
        unit->FindFunctionAt(0x120);
    }
    return 0;
}
