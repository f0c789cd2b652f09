// The SECTION block: it applies what the blocks before it collected.
#include <cstdio>
#include <memory>
#include <optional>

#include "core/api/cppdb.h"
#include "core/debuginfo/cv_function.h"
#include "core/loaders/asmsym/asmsym_reader.h"
#include "core/loaders/asmsym/asmsym_registration.h"
#include "core/loaders/asmsym/asmsym_unit_ids.h"
#include "core/loaders/load_error.h"
#include "core/loaders/load_kinds.h"
#include "core/symbols/srcline.h"
#include "core/symbols/symtab.h"

namespace qel::core::loaders::asmsym {
namespace {

[[noreturn]] void refused(const char* what, const std::string& name, std::uint32_t id) {
    // Only the fixed text and at most eight hexadecimal digits go through this buffer; the name is
    // joined as a string, so its length does not matter.
    char text[48];
    std::snprintf(text, sizeof text, "' with the id 0x%X.", id);
    throw CLoadError(load_errors::kDatabaseRegistration, std::string(what) + " '" + name + text);
}

// An object as the tables name it: the file name without its extension.
std::string objectName(const std::string& file) {
    // A dot counts only after the last separator: "out/main.obj" becomes "out/main", while
    // "out.d/main" stays whole. The directory part is kept in both cases.
    const std::size_t dot = file.rfind('.');
    const std::size_t separator = file.find_last_of("/\\:");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return file;
    return file.substr(0, dot);
}

// A record's section must have its line: without it the record has no
// object and its address no base.
const AsmSymSectionRecord& sectionOf(const AsmSymSections& sections, std::uint32_t key) {
    const auto found = sections.find(key);
    if (found == sections.end()) {
        char text[64];
        std::snprintf(text, sizeof text, "No section line for the section key %X.", key);
        throw CLoadError(load_errors::kBrokenFile, text);
    }
    return found->second;
}

}  // namespace

// Section lines come first because the other records need their object and base address from them.
// The function keys are checked up front, since functions are later looked up by the sections of
// an opened object and one with an unknown key would never be met. Local and line records are
// checked when they are applied.
void AsmSymReader::readSections() {
    text_.skipLine();
    const AsmSymSections sections = readSectionLines();
    if (crossType_ != kCrossTypeWithIeee)
        for (const auto& [key, function] : tables_.functions) sectionOf(sections, key);
    applyLocals(sections);
    applySources(sections);
}

AsmSymSections AsmSymReader::readSectionLines() {
    AsmSymSections sections;
    while (text_.blockLineFollows()) {
        if (text_.lineEnds()) {
            text_.skipLine();
            continue;
        }
        const std::uint32_t key = AsmSymText::hex(text_.readWord());
        const std::string name = text_.readWord();
        std::string object = text_.readWord();
        // Any word other than exactly "REL" makes the section absolute, and its records' values
        // are then used as addresses without adding the start.
        const bool absolute = text_.readWord() != "REL";
        const std::string attributes = text_.readWord();
        const std::uint32_t start = AsmSymText::hex(text_.readWord());
        const std::uint32_t size = AsmSymText::hex(text_.readWord());
        // This must be asked before the line is skipped, because afterwards the position is
        // already on the next line.
        const bool more = !text_.lineEnds();
        text_.skipLine();
        // A line "(name)" after a section line with more words names its object.
        if (more && !text_.lineEnds() && text_.peek() == '(') {
            text_.nextToken();
            object = text_.word();
            text_.skipLine();
        }
        // A section of size 0 is not entered in the symbol table but still goes into the map
        // below, so records that name its key find their object and base.
        if (size != 0)
            registered(SYMTAB_AddSection(name.c_str(), start, size, attributes.c_str(),
                                         objectName(object).c_str()));
        // The object name is moved away here, so the registration above has to come first. A
        // repeated key replaces the earlier record.
        sections[key] = AsmSymSectionRecord{std::move(object), absolute, start};
    }
    return sections;
}

// Records come in key order, and a new object is opened whenever the section's object differs from
// the one open. The empty optional differs from any name, so the first record opens an object even
// if its name is empty.
void AsmSymReader::applyLocals(const AsmSymSections& sections) {
    std::optional<std::string> object;
    for (auto it = tables_.locals.begin(); it != tables_.locals.end();) {
        const std::uint32_t key = it->first;
        const AsmSymSectionRecord& section = sectionOf(sections, key);
        if (object != section.object) {
            registered(SYMTAB_AddObject(objectName(section.object).c_str(), 1, 0));
            object = section.object;
        }
        // This loop advances the outer loop's iterator through all records of one key, so the
        // section is looked up once per key and the outer loop needs no increment.
        for (; it != tables_.locals.end() && it->first == key; ++it) {
            const AsmSymLocalRecord& local = it->second;
            // In a relocatable section starting at 0x8000, a value of 0x12 becomes 0x8012.
            const std::uint32_t value = section.place(local.value);
            switch (local.kind) {
                case AsmSymToken::LocalLabel: registered(SYMTAB_AddLocalLabel(local.name.c_str(), value)); break;
                case AsmSymToken::LocalSymbol: registered(SYMTAB_AddLocalSym(local.name.c_str(), value)); break;
                default: addBitSymbol(false, local.name, value, local.bit); break;
            }
        }
    }
}

// Sources are taken in the order the file first named them. A change of object opens a file scope
// and adds that object's functions; then the source is entered, and its lines follow. Lines are
// registered without a source name, so their source has to be entered just before them.
void AsmSymReader::applySources(const AsmSymSections& sections) {
    AsmSymUnitIds unitIds(sections);
    std::optional<std::string> object;
    for (const std::string& source : tables_.sources) {
        const auto first = tables_.lines.find(source);
        if (first == tables_.lines.end()) {
            // No line tells which object the source belongs to: only its name
            // is kept, with the file scope open now if there is one.
            SRCLINE_AddSrcFile(source.c_str(), "");
            if (object && !LoadDebugInfo::AddSrcName(source.c_str())) refused("Source file", source, 0);
            continue;
        }
        // The first line record decides the object for the whole source, even if later lines lie
        // in other sections.
        const std::uint32_t key = first->second.sectionKey;
        const AsmSymSectionRecord& section = sectionOf(sections, key);
        if (object != section.object) {
            const std::uint32_t unit = unitIds.forKey(key);
            if (!LoadDebugInfo::AddFileScope(objectName(section.object).c_str(), 1, 0, unit))
                refused("File scope", objectName(section.object), unit);
            object = section.object;
            // Functions are added when the scope opens and not per source, so consecutive sources
            // of one object do not add them twice. All sections of the object are searched, as its
            // functions may be spread over several.
            if (crossType_ != kCrossTypeWithIeee)
                for (const auto& [other, record] : sections)
                    if (record.object == section.object) addFunctions(other, record);
        }
        SRCLINE_AddSrcFile(source.c_str(), "");
        if (!LoadDebugInfo::AddSrcName(source.c_str())) refused("Source file", source, 0);
        addLines(source, sections);
    }
}

void AsmSymReader::addFunctions(std::uint32_t key, const AsmSymSectionRecord& section) {
    const auto [first, last] = tables_.functions.equal_range(key);
    for (auto it = first; it != last; ++it) {
        const AsmSymFuncRecord& record = it->second;
        auto function = std::make_unique<CVFunctionImpl>();
        function->SetReturnType(0);
        function->SetAccessibility(1);
        function->SetLowAddr(section.place(record.start));
        // The high address is inclusive: a written end of 0x120 was stored as 0x11F, which gives
        // 0x811F in a relocatable section at 0x8000.
        function->SetHighAddr(section.place(record.last));
        function->SetArtificialFlag(0);
        function->SetExternalFlag(1);
        // Ids start at 1 and run on across objects, so no two functions of one load share an id.
        const std::uint32_t id = ++functionIds_;
        if (!LoadDebugInfo::AddFunction(record.name.c_str(), function.get(), id, kScopeGlobal))
            refused("Function", record.name, id);
        // The pointer is given up only after the database has accepted the function; on a refusal
        // the exception frees it.
        function.release();
    }
}

void AsmSymReader::addLines(const std::string& source, const AsmSymSections& sections) {
    const auto [first, last] = tables_.lines.equal_range(source);
    for (auto it = first; it != last; ++it) {
        const AsmSymLineRecord& line = it->second;
        // The address is placed by the line's own section, which may differ from the one that
        // chose the file scope.
        registered(SRCLINE_AddLine(line.line, sectionOf(sections, line.sectionKey).place(line.address)));
    }
}

}  // namespace qel::core::loaders::asmsym
