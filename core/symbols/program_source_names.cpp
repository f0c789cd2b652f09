#include "core/symbols/program_source_names.h"

#include "core/symbols/source_tables.h"

namespace qel::core {

// Every reader registers each unit's source files with the line tables, so
// their stored names are the units' source names.
std::vector<std::string> programSourceNames() {
    std::vector<std::string> names;
    for (const SrcFileEntry* f = sourceTables().firstFile(); f; f = f->next)
        names.emplace_back(f->storedName);
    return names;
}

}  // namespace qel::core
