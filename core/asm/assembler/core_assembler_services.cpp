/*
 * Connects the line assembler to the rest of the program by forwarding each service to an IN1_ or
 * LOAD_ call. Scope selection and the lookups save the shared error state and put it back, so a
 * name that is not found comes back as an empty optional and not as an error. Stores and memory
 * writes do no such saving, so what those calls record stays in place. The object holds no data of
 * its own.
 */
#include "core/asm/assembler/assembler_services.h"

#include "core/api/in1.h"
#include "core/api/load.h"
#include "core/target/error_state.h"

namespace qel::asm_::line {
namespace {

constexpr std::int32_t kTopAddressItem = 263;

class CoreAssemblerServices final : public AssemblerServices {
public:
    std::uint32_t topAddress() override {
        return static_cast<std::uint32_t>(IN1_Get_mcu_info(kTopAddressItem));
    }

    void selectScope(std::uint32_t address) override {
        // An address outside every object is usual; its error is no failure.
        const core::SavedErrorState saved(core::errorState());
        LOAD_SetAddrScope(address);
        saved.restore(core::errorState());
    }

    std::optional<std::uint32_t> findSymbol(std::int32_t kind, const std::string& name) override {
        const core::SavedErrorState saved(core::errorState());
        std::uint32_t value = 0;
        // Success is exactly 1; the result is kept before the error state is restored, and value
        // is used only if it succeeded.
        const bool found = LOAD_SymToVal(kind, name.c_str(), &value) == 1;
        saved.restore(core::errorState());
        if (!found) return std::nullopt;
        return value;
    }

    std::optional<BitAddress> findBit(const std::string& name) override {
        const core::SavedErrorState saved(core::errorState());
        BitAddress bit;
        const bool found = LOAD_BitToVal(name.c_str(), &bit.bit, &bit.address) == 1;
        saved.restore(core::errorState());
        if (!found) return std::nullopt;
        return bit;
    }

    bool storeSymbol(std::int32_t kind, const std::string& name, std::uint32_t value) override {
        return LOAD_StorSym(kind, name.c_str(), value) == 1;
    }

    bool storeBit(const std::string& name, BitAddress bit) override {
        return LOAD_StorBit(name.c_str(), bit.bit, bit.address) == 1;
    }

    int writeMemory(std::uint32_t address, std::span<const std::uint8_t> bytes) override {
        return IN1_Put_Mem(address, static_cast<std::uint32_t>(bytes.size()), bytes.data());
    }

    int reportChange(std::uint32_t address) override { return IN1_Put_Label(address); }
};

}  // namespace

// The object is built on the first call and shared by all callers, who get a reference and must
// not delete it.
AssemblerServices& coreAssemblerServices() {
    static CoreAssemblerServices services;
    return services;
}

}  // namespace qel::asm_::line
