// The symbol-file reader as the dispatcher calls it.
#include "core/loaders/asmsym/asmsym_reader.h"
#include "core/loaders/reader_entries.h"

namespace qel::core::loaders {

bool readAssemblerSymbolFile(const std::string& path, std::int32_t crossType) {
    return AsmSym_Load(path, crossType);
}

}  // namespace qel::core::loaders
