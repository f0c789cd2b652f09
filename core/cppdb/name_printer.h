// Names of functions as the windows show them, and the names under which
// operator and conversion functions are registered, each written into a
// buffer of its own that the next call of the same kind overwrites.
#pragma once

#include <cstdint>
#include <string>

#include "core/api/cppdb.h"

namespace qel::core::cppdb {

// Texts longer than their buffer are cut to the buffer's size less one.
struct NamePrinterBuffers {
    static constexpr std::size_t kSignatureSize = 3072;
    static constexpr std::size_t kOperatorSize = 1024;
    static constexpr std::size_t kConversionSize = 1024;
    std::string signature;
    std::string operatorName;
    std::string conversion;
};

NamePrinterBuffers& namePrinterBuffers();

std::string functionDisplayName(const CVFunction& function);
// Nothing for a code outside the operator table.
bool operatorName(std::int32_t code, std::string& out);
std::string conversionOperatorName(const CParameter& target);

}  // namespace qel::core::cppdb
