#include "core/symbols/program_source_names.h"

#include "core/symbols/source_tables.h"

namespace qel::core {

// Every reader registers each unit's source files with the line tables; their
// full names (with the unit's compilation folder) name them best.
std::vector<std::string> programSourceNames() {
    std::vector<std::string> names;
    for (const SrcFileEntry* f = sourceTables().firstFile(); f; f = f->next)
        names.emplace_back(f->fullName);
    return names;
}

}  // namespace qel::core
