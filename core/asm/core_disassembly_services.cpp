#include "core/asm/disassembly_services.h"

#include "core/api/in1.h"
#include "core/api/load.h"
#include "core/target/error_state.h"

namespace qel::asm_ {
namespace {

constexpr std::int32_t kLabelsFirst = 0;
constexpr std::int32_t kListingRefusesHighAddresses = 1031;

class CoreDisassemblyServices final : public DisassemblyServices {
public:
    int readByte(std::uint32_t address, std::uint8_t& byte) override {
        return IN1_Get_Mem(address, 1, &byte);
    }

    bool isMapped(std::uint32_t address) override {
        // Reading stops quietly where the map ends; the check's error (for
        // the address after the top one) is not the caller's failure.
        const core::SavedErrorState saved(core::errorState());
        std::uint32_t mapped = 0;
        std::uint32_t attribute = 0;
        const bool ok = IN1_Check_Map(address, address, &mapped, &attribute) == 1 && mapped != 0;
        if (!ok) saved.restore(core::errorState());
        return ok;
    }

    bool refusesHighListingAddresses() override {
        return IN1_Get_service_info(kListingRefusesHighAddresses) == 1;
    }

    std::optional<std::string> labelAt(std::uint32_t address) override {
        // An address without a label is the usual case, not an error.
        const core::SavedErrorState saved(core::errorState());
        const char* name = LOAD_ValToSym(kLabelsFirst, address);
        if (!name) {
            saved.restore(core::errorState());
            return std::nullopt;
        }
        return std::string(name);
    }
};

}  // namespace

DisassemblyServices& coreDisassemblyServices() {
    static CoreDisassemblyServices services;
    return services;
}

}  // namespace qel::asm_
