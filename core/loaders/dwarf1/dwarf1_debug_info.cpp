#include "core/loaders/dwarf1/dwarf1_line_reader.h"
#include "core/loaders/dwarf1/dwarf1_reader.h"
#include "core/loaders/dwarf1/dwarf1_sections.h"
#include "core/loaders/dwarf1/dwarf1_state.h"
#include "core/loaders/load_error.h"

namespace qel::core::loaders {

namespace {

// Pending records belong to the load that made them, whichever way it ends.
struct PendingRecordsEnd {
    ~PendingRecordsEnd() { dwarf1State().pending.clear(); }
};

}  // namespace

void Dwarf1_ReadDebugInfo(const Dwarf1Sections& sections, ElfLoadServices& services) {
    // Also without .debug: the line readers must not walk an earlier load's units.
    dwarf1State().reset();
    const PendingRecordsEnd pendingEnd;
    if (sections.hasDebug && !Dwarf1_Load(sections.debug, sections.order, services))
        throw CLoadError(load_errors::kReadFailed, ".debug");
    const bool withFiles = sections.hasLine && sections.hasSrcinfo && sections.hasSfnames;
    if (withFiles && !Dwarf1_LoadLineSrcinfo(sections, services)) throw CLoadError(load_errors::kReadFailed, ".line");
    if (!withFiles && sections.hasLine && !Dwarf1_LoadLine(sections, services))
        throw CLoadError(load_errors::kReadFailed, ".line");
}

}  // namespace qel::core::loaders
