// Random bytes as a register definition file: the reader gives 1 or 0 and
// never more than 8 digits, a field wider than 32 bits or a name longer than
// its bound; every register's texts and the bit-field area's controls stay
// bounded, none of negative size.
#include "host/datawin/register/register_definition_file.h"
#include "host/datawin/register/register_list_model.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

using qel::host::kMaxRegisterNameLength;

// A bit field shows its value in decimal (at most 10 digits) or its name.
constexpr std::size_t kFieldText = std::max<std::size_t>(10, kMaxRegisterNameLength);
// A field's button has a cell for each character of its name or each bit.
constexpr int kButtonCells = static_cast<int>(std::max<std::size_t>(32, kMaxRegisterNameLength));

std::size_t valueTextBound(const qel::host::CRegData& reg) {
    const auto* flags = dynamic_cast<const qel::host::CFlagReg*>(&reg);
    return flags ? static_cast<std::size_t>(flags->FieldCount()) * kFieldText : 4 * 8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::host::RegisterListModel model{qel::host::RegisterAccess{}};
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    if (!model.LoadDefinition(in)) return 0;
    std::uint32_t value = 0x9E3779B9u;
    for (const auto& reg : model.Registers()) {
        if (reg->Digits() > 8 || reg->Name().size() > kMaxRegisterNameLength) std::abort();
        for (std::uint32_t radix : {2u, 10u, 16u}) {
            reg->SetRadix(radix);
            reg->SetValue(value);
            if (reg->GetValueText().size() > valueTextBound(*reg)) std::abort();
            value = value * 2654435761u + 1;
        }
    }
    for (const qel::host::CFlagReg* flags : model.FlagRegisters())
        for (int i = 0; i < flags->FieldCount(); ++i)
            if (flags->Field(i).Width() > 32 || flags->Field(i).Name().size() > kMaxRegisterNameLength) std::abort();
    model.ToggleFlags();
    model.ToggleFlags();
    const qel::host::RegisterLayout layout = model.Layout(50, 400, 7, 13);
    for (const auto& [button, valueField] : layout.fields)
        if (button.w > (7 + 3) * kButtonCells || button.w < 0 || valueField.y != button.y + 16) std::abort();
    for (const auto& [button, valueField] : layout.fillers)
        if (button.w < 0 || valueField.w < 0) std::abort();
    return 0;
}
