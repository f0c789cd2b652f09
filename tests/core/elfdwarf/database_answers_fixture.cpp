/*
 * Loads a program into the global symbol, line and debugging-information tables and turns the
 * records found there into text. Loading and unloading frame a session: the questions are asked in
 * between, while the records still exist. The texts hold values and type ids but no pointers, so
 * they can be kept and compared after the database they came from is gone.
 */
#include "database_answers.h"

#include <sstream>

#include "core/loaders/elf/elf_reader.h"
#include "core/symbols/srcline.h"
#include "core/symbols/symtab.h"
#include "elf_fixture.h"
#include "recording_load.h"

namespace qel::test {

// The database kind and its folder are set before Init, and Init comes before the reader runs.
// Scopes are ended and the tables sorted only after a successful read; a refused program returns
// early with the tables still set up.
bool loadProgram(const std::filesystem::path& program, const DatabaseKind& kind) {
    core::SYMTAB_Clear();
    core::SRCLINE_Clear();
    if (core::SRCLINE_Init() != 1 || core::SYMTAB_Init() != 1) return false;
    core::SYMTAB_SetObjectLocalMode(0);
    LoadDebugInfo::IsOnDemand(kind.onDemand ? 1 : 0);
    LoadDebugInfo::OnDemandTempDir(kind.tempDir.c_str());
    LoadDebugInfo::VqName("Qelvar");
    LoadDebugInfo::Init();
    const auto bytes = readFileBytes(program);
    RecordingServices services;
    if (!core::loaders::Elf_LoadBytes(bytes, core::loaders::kFileTypeElfDwarf2, 1, services))
        return false;
    LoadDebugInfo::EndAllScopes();
    return core::SYMTAB_SortAll() == 1 && core::SRCLINE_Finish() == 1;
}

// On-demand mode is switched off after the database is cleared, so the setting does not carry over
// to later loads.
void unloadProgram() {
    LoadDebugInfo::Clear();
    LoadDebugInfo::IsOnDemand(0);
    core::SYMTAB_Clear();
    core::SRCLINE_Clear();
}

// The stream stays in hexadecimal after the name, so the parameter count is hexadecimal too: ten
// parameters read "a". A missing parameter list counts as 0.
std::string describe(const CVFunction* f) {
    if (!f) return "null";
    std::ostringstream out;
    out << (f->GetName() ? f->GetName() : "") << std::hex << "[" << f->GetLowAddr() << ","
        << f->GetHighAddr() << "] params " << (f->GetParameters() ? f->GetParameters()->size() : 0)
        << (f->IsExternal() ? " extern" : "");
    return out.str();
}

std::string describe(const CVVariable* v) {
    if (!v) return "null";
    std::ostringstream out;
    out << (v->GetName() ? v->GetName() : "") << ":" << std::hex << v->GetType();
    for (const CVLocation* step : *v->GetLocation())
        out << " " << step->GetOp() << "/" << step->GetOperand1();
    if (v->IsExternal()) out << " extern";
    return out.str();
}

// Members show their types as ids and are not followed further, so a structure that points to
// itself still gives a finite text. The size is written before the switch to hexadecimal and is
// decimal.
std::string describe(const CVType* t) {
    if (!t) return "null";
    std::ostringstream out;
    out << "'" << (t->GetName() ? t->GetName() : "") << "' kind " << t->GetKind() << " size "
        << t->GetSize() << " ref " << std::hex << t->GetRefType();
    if (const CVVariableList* members = t->GetMembers())
        for (const CVVariable* m : *members) out << " ." << describe(m);
    return out.str();
}

}  // namespace qel::test
