/*
 * Binds the core's functions by name into one shared table and wraps some of them for the panels.
 * ensureCoreBound has to run first; until it succeeds the table is null and the wrappers give
 * nullopt or 0.
 */
#include "addins/guiio/library/guiio_core.h"

#include "host/frame/app/vqb_core_app.h"
#include "platform/module/proc_binder.h"

namespace qel::guiio {
namespace {

struct Binding {
    bool tried = false;
    bool usable = false;
    GuiIoCore table;
};

Binding& binding() {
    static Binding b;
    return b;
}

}  // namespace

bool ensureCoreBound() {
    Binding& b = binding();
    if (b.tried) return b.usable;
    // Set before binding, so a failed attempt is not repeated until resetCoreBinding.
    b.tried = true;
    const ModuleHandle module = vqbApp().GetVqbDllInstance();
    try {
#define QEL_GUIIO_BIND(name, type) module::ProcBinder(b.table.name, module, #name);
        QEL_GUIIO_CORE_TABLE(QEL_GUIIO_BIND)
#undef QEL_GUIIO_BIND
    } catch (const module::MissingEntryPoint&) {
        // Binding may have stopped halfway; emptying the table keeps callers from finding only
        // some functions.
        b.table = GuiIoCore{};
        return false;
    }
    b.usable = true;
    return true;
}

const GuiIoCore& core() { return binding().table; }

void resetCoreBinding() { binding() = Binding{}; }

std::optional<std::uint32_t> CoreEvaluator::evaluate(const std::string& text, int radix) {
    if (!core().EXP_Eval) return std::nullopt;
    std::uint32_t value = 0;
    // A return of 0 means failure, so an expression whose value is 0 still counts as a result.
    if (core().EXP_Eval(text.c_str(), radix, 0, &value) == 0) return std::nullopt;
    return value;
}

std::optional<BitPlace> CoreEvaluator::bitSymbol(const std::string& name) {
    if (!core().LOAD_BitToVal) return std::nullopt;
    BitPlace place;
    if (core().LOAD_BitToVal(name.c_str(), &place.bit, &place.address) == 0) return std::nullopt;
    return place;
}

std::int32_t mcuInfo(std::int32_t number) { return core().IN1_Get_mcu_info ? core().IN1_Get_mcu_info(number) : 0; }

std::int32_t serviceInfo(std::int32_t number) {
    return core().IN1_Get_service_info ? core().IN1_Get_service_info(number) : 0;
}

bool bigEndianTarget() { return mcuInfo(query::kByteOrder) == query::kBigEndian; }

}  // namespace qel::guiio
