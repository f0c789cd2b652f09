// The Mangle:: exports: the printer's texts in their module-wide buffers.
#include "core/api/cppdb.h"
#include "core/cppdb/name_printer.h"

namespace {
// Leaves room for a terminator: with size 3072, a text of 3072 characters is cut to 3071. The size
// must be at least 1, or size - 1 wraps. The pointer returned lasts until the same buffer is next
// changed.
const char* keep(std::string& buffer, std::string text, std::size_t size) {
    if (text.size() >= size) text.resize(size - 1);
    buffer = std::move(text);
    return buffer.c_str();
}
}  // namespace

namespace Mangle {
using qel::core::cppdb::NamePrinterBuffers;
using qel::core::cppdb::namePrinterBuffers;

const char* demangle(const CVFunction* function) {
    NamePrinterBuffers& b = namePrinterBuffers();
    return keep(b.signature,
                function ? qel::core::cppdb::functionDisplayName(*function) : std::string(),
                NamePrinterBuffers::kSignatureSize);
}

const char* OperatorName(std::int32_t code) {
    std::string text;
    // An unknown code returns before the buffer is touched, so the text of an earlier call
    // survives.
    if (!qel::core::cppdb::operatorName(code, text)) return nullptr;
    NamePrinterBuffers& b = namePrinterBuffers();
    return keep(b.operatorName, std::move(text), NamePrinterBuffers::kOperatorSize);
}

const char* ConversionOperatorName(const CParameter* target) {
    NamePrinterBuffers& b = namePrinterBuffers();
    // A null target yields just the prefix, never a null pointer.
    return keep(b.conversion,
                target ? qel::core::cppdb::conversionOperatorName(*target) : std::string("operator "),
                NamePrinterBuffers::kConversionSize);
}
}  // namespace Mangle
