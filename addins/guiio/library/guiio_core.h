// The core functions the panels call, bound by name at the first call of
// an entry point, and the evaluator the panel files and dialogs use.
#pragma once

#include "addins/guiio/model/panel_evaluator.h"

#include <cstdint>
#include <type_traits>

namespace qel::guiio {

// In the order they are bound; the masked write's reader comes last.
#define QEL_GUIIO_CORE_TABLE(X)                                                                                \
    X(EXP_Eval, int (*)(const char*, int, int, std::uint32_t*))                                                \
    X(LOAD_ValToSym, const char* (*)(std::int32_t, std::uint32_t))                                            \
    X(LOAD_BitToVal, std::int32_t (*)(const char*, std::uint32_t*, std::uint32_t*))                          \
    X(IN1_Get_mcu_info, std::int32_t (*)(std::int32_t))                                                       \
    X(IN1_Check_Map, int (*)(std::uint32_t, std::uint32_t, std::uint32_t*, std::uint32_t*))                  \
    X(IN1_Put_Mem_Endian, int (*)(std::uint32_t, std::uint32_t, std::uint32_t, const std::uint32_t*))        \
    X(IN1_Put_Mem_Endian2, int (*)(std::uint32_t, std::uint32_t, std::uint32_t, const std::uint32_t*))       \
    X(IN1_Put_Mem_Endian4, int (*)(std::uint32_t, std::uint32_t, std::uint32_t, const std::uint32_t*))       \
    X(IN1_Get_service_info, std::int32_t (*)(std::int32_t))                                                   \
    X(IN1_Get_rram_size, int (*)(std::uint32_t*))                                                             \
    X(IN1_Get_rram_area, int (*)(std::uint32_t*))                                                             \
    X(IN1_Get_Mem, int (*)(std::uint32_t, std::uint32_t, std::uint8_t*))                                      \
    X(IN1_Get_rram, int (*)(std::uint32_t, std::uint32_t, std::uint8_t*, std::uint8_t*))                      \
    X(IN1_Set_rram_area, int (*)(std::uint32_t))                                                              \
    X(IN1_Get_MemNC, int (*)(std::uint32_t, std::uint32_t, std::uint8_t*))

struct GuiIoCore {
#define QEL_GUIIO_FIELD(name, type) std::type_identity_t<type> name = nullptr;
    QEL_GUIIO_CORE_TABLE(QEL_GUIIO_FIELD)
#undef QEL_GUIIO_FIELD
};

// Queries of IN1_Get_mcu_info and IN1_Get_service_info the panels make.
namespace query {
inline constexpr std::int32_t kTopAddress = 263;
inline constexpr std::int32_t kAddressDigits = 264;
inline constexpr std::int32_t kByteOrder = 265;
inline constexpr std::int32_t kBigEndian = 273;  // the byte-order answer of a big-endian target
inline constexpr std::int32_t kHwordAccess = 266;
inline constexpr std::int32_t kWordAccess = 267;
inline constexpr std::int32_t kDwordAccess = 268;
inline constexpr std::int32_t kLwordAccess = 269;
inline constexpr std::int32_t kBusWidth = 298;
inline constexpr std::int32_t kBitSymbols = 275;
inline constexpr std::int32_t kOutputPanel = 277;
inline constexpr std::int32_t kRamMonitorAreaMenu = 1024;
inline constexpr std::int32_t kSlowSampling = 1031;
}  // namespace query

// Binds the table once, behind one guard; false for good after a missing
// name (shown once): every entry point then gives 0.
bool ensureCoreBound();
// The bound table; all null until bound.
const GuiIoCore& core();
// Back to nothing bound (tests).
void resetCoreBinding();

// The core's evaluator and bit-symbol look-up.
class CoreEvaluator : public PanelEvaluator {
public:
    std::optional<std::uint32_t> evaluate(const std::string& text, int radix) override;
    std::optional<BitPlace> bitSymbol(const std::string& name) override;
};

// Convenience over the bound table.
std::int32_t mcuInfo(std::int32_t number);
std::int32_t serviceInfo(std::int32_t number);
bool bigEndianTarget();

}  // namespace qel::guiio
