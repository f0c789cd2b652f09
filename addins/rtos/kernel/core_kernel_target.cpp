/*
 * Carries out the kernel window's target requests through the function table of the RTOS library.
 * Requests that use the table first test that the library is bound, and a failure comes back as an
 * empty optional, false or 0. Labels and error messages go through separate functions without that
 * test.
 */
#include "addins/rtos/kernel/kernel_target.h"

#include "addins/rtos/library/rtos_library.h"
#include "addins/rtos/library/target_values.h"
#include "host/frame/errors/err_functions.h"

namespace qel::rtos {
namespace {

constexpr std::int32_t kTopAddressQuery = 263;

class CoreKernelTarget final : public KernelTarget {
public:
    std::optional<std::uint32_t> symbol(const char* name) override {
        std::uint32_t value = 0;
        if (!bound() || !core().LOAD_SymToVal(1, name, &value)) return std::nullopt;
        return value;
    }
    std::optional<std::string> currentObject() override {
        // The name is copied, so it stays usable after the scope changes.
        // KernelInfo::ReadConfiguration relies on this to restore the scope.
        const char* name = bound() ? core().LOAD_GetNowObj() : nullptr;
        if (!name) return std::nullopt;
        return std::string(name);
    }
    bool setObjectScope(const char* name) override { return bound() && core().LOAD_SetObjScope(name) != 0; }
    std::optional<std::uint32_t> programCounter() override {
        std::uint32_t pc = 0;
        if (!bound() || !core().IN1_Get_PC(&pc)) return std::nullopt;
        return pc;
    }
    bool read(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer) override {
        return bound() && core().IN1_Get_Mem(address, count, buffer) != 0;
    }
    bool readValue(std::uint32_t address, std::uint32_t size, std::uint32_t& value) override {
        // Gets one number of size bytes, whereas read() delivers plain bytes that the caller has
        // to assemble.
        return bound() && core().IN1_Get_Mem_Endian(address, 1, size, &value) != 0;
    }
    bool writeValue(std::uint32_t address, std::uint32_t size, std::uint32_t value) override {
        return bound() && core().IN1_Put_Mem_Endian(address, 1, size, &value) != 0;
    }
    // An unbound library reads as little-endian, just as topAddress() then gives 0.
    bool bigEndian() override { return bound() && core().IN1_Get_mcu_info(kMcuByteOrderQuery) == kMcuBigEndian; }
    std::uint32_t topAddress() override {
        return bound() ? static_cast<std::uint32_t>(core().IN1_Get_mcu_info(kTopAddressQuery)) : 0;
    }
    std::optional<std::uint32_t> evaluate(const std::string& text, int radix) override {
        std::uint32_t value = 0;
        if (!bound() || !core().EXP_Eval(text.c_str(), radix, 1, &value)) return std::nullopt;
        return value;
    }
    std::optional<std::string> labelAt(std::uint32_t value) override { return FindLabelByValue(value); }
    void showError(int number) override { ERR_DispErrMsg(std::int32_t{number}); }
    void showCurrentError() override { ERR_DispErrMsg(); }

private:
    static bool bound() { return rtosLibrary().bound(); }
    static const RtosCoreFunctions& core() { return rtosCore(); }
};

}  // namespace

// The object is created on the first call and lasts until the program ends, so a KernelInfo may
// keep the reference.
KernelTarget& coreKernelTarget() {
    static CoreKernelTarget target;
    return target;
}

}  // namespace qel::rtos
