// The names one line sees and the definitions it makes. A line's label,
// .EQU or .BTEQU symbol waits here until the line has succeeded, so a line
// that fails, and every dry run, leaves the symbol tables as they were;
// while the line is assembled its own label already resolves.
#pragma once

#include "core/asm/assembler/asm_errors.h"
#include "core/asm/assembler/assembler_services.h"

#include <optional>
#include <string>

namespace qel::asm_::line {

class LineSymbols {
public:
    explicit LineSymbols(AssemblerServices& services) : services_(&services) {}
    void setServices(AssemblerServices& services) { services_ = &services; }
    AssemblerServices& services() { return *services_; }

    void clear() { pending_.reset(); }

    std::optional<std::uint32_t> findSymbol(std::int32_t kind, const std::string& name);
    std::optional<BitAddress> findBit(const std::string& name) { return services_->findBit(name); }

    void defineLabel(const std::string& name, std::uint32_t address);
    void defineSymbol(const std::string& name, std::uint32_t value);
    void defineBit(const std::string& name, BitAddress bit);

    // Stores what the line defined; kAlreadyReported when the symbol
    // tables refused it (their error number stays).
    AsmStatus commit();

private:
    enum class Kind { Label, Symbol, Bit };
    struct Definition {
        Kind kind;
        std::string name;
        std::uint32_t value = 0;
        BitAddress bit;
    };

    AssemblerServices* services_;
    std::optional<Definition> pending_;
};

}  // namespace qel::asm_::line
