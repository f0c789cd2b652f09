// The IEEE-695 and assembler symbol-file readers are not part of the library
// yet: their files are refused as unreadable, which the pipeline reports as
// 1552 after cleaning up. Each reader replaces its entry here.
#include "core/loaders/reader_entries.h"

namespace qel::core::loaders {

bool readIeee695File(const std::string&, std::int32_t, DownloadImage*) { return false; }

bool readAssemblerSymbolFile(const std::string&, std::int32_t) { return false; }

}  // namespace qel::core::loaders
