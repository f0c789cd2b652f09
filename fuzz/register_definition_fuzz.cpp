// Random bytes as a register definition file: the reader gives 1 or 0 and
// never more than 8 digits or a field wider than 32 bits; every register's
// texts and the bit-field area's controls stay bounded, none of negative size.
#include "host/datawin/register/register_list_model.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::host::RegisterListModel model{qel::host::RegisterAccess{}};
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    if (!model.LoadDefinition(in)) return 0;
    std::uint32_t value = 0x9E3779B9u;
    for (const auto& reg : model.Registers()) {
        if (reg->Digits() > 8) std::abort();
        for (std::uint32_t radix : {2u, 10u, 16u}) {
            reg->SetRadix(radix);
            reg->SetValue(value);
            if (reg->GetValueText().size() > 32 + 4 * 8 * 33) std::abort();
            value = value * 2654435761u + 1;
        }
    }
    for (const qel::host::CFlagReg* flags : model.FlagRegisters())
        for (int i = 0; i < flags->FieldCount(); ++i)
            if (flags->Field(i).Width() > 32) std::abort();
    model.ToggleFlags();
    model.ToggleFlags();
    const qel::host::RegisterLayout layout = model.Layout(50, 400, 7, 13);
    for (const auto& [button, valueField] : layout.fields)
        if (button.w > 10 * 256 || button.w < 0 || valueField.y != button.y + 16) std::abort();
    for (const auto& [button, valueField] : layout.fillers)
        if (button.w < 0 || valueField.w < 0) std::abort();
    return 0;
}
