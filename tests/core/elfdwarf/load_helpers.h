// Running the ELF reader inside fresh symbol and line tables, the way the
// load pipeline does, and reading back what it registered.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "core/loaders/elf/elf_reader.h"
#include "core/loaders/load_error.h"
#include "core/symbols/srcline.h"
#include "core/symbols/symtab.h"
#include "recording_load.h"

namespace qel::test {

// After a CLoadError, ok is false and error and text are filled. If ok is false while error is 0,
// the reader returned false without throwing.
struct LoadOutcome {
    bool ok = false;
    std::int32_t error = 0;
    std::string text;
};

// Catches CLoadError alone; any other exception goes on to the test and fails it there.
inline LoadOutcome loadBytes(std::span<const std::uint8_t> bytes, RecordingServices& services,
                             RecordingDatabase& database, std::int32_t crossType = 1,
                             std::int32_t fileType = core::loaders::kFileTypeElfDwarf2) {
    LoadOutcome out;
    try {
        out.ok = recordedElfLoadBytes(bytes, fileType, crossType, services, database);
    } catch (const core::loaders::CLoadError& e) {
        out.error = e.number();
        out.text = e.text();
    }
    // What the pipeline does after a successful reader.
    if (out.ok) {
        core::SYMTAB_SortAll();
        core::SRCLINE_Finish();
    }
    return out;
}

using NamedValue = std::tuple<std::string, std::uint32_t>;

// Asks for entries 0, 1, 2 and so on until the getter answers 0. The multiset makes the result
// independent of table order while still counting an entry registered twice.
inline std::multiset<NamedValue> enumerate(int (*get)(std::int32_t, const char**, std::uint32_t*)) {
    std::multiset<NamedValue> out;
    const char* name = nullptr;
    std::uint32_t value = 0;
    for (std::int32_t n = 0; get(n, &name, &value); ++n) out.emplace(name, value);
    return out;
}

struct SectionEntry {
    std::string name;
    std::uint32_t start, size;
    std::string attributes;
    // Gives the ordering std::set needs and the equality the tests compare with, member by member.
    friend auto operator<=>(const SectionEntry&, const SectionEntry&) = default;
};

// The object name is fetched but left out of the entry. Identical entries become one, as the
// result is a set.
inline std::set<SectionEntry> registeredSections() {
    std::set<SectionEntry> out;
    const char *name, *attributes, *object;
    std::uint32_t start, size;
    for (std::int32_t n = 0; core::SYMTAB_GetSection(n, &name, &start, &size, &attributes, &object); ++n)
        out.insert({name, start, size, attributes});
    return out;
}

// Returns nothing when the address has no line, and then leaves *file as the caller had it.
inline std::optional<std::uint32_t> lineAt(std::uint32_t address, std::string* file = nullptr) {
    const char* name = nullptr;
    std::uint32_t line = 0;
    if (!core::SRCLINE_AddrToLine(address, &name, &line)) return std::nullopt;
    if (file) *file = name;
    return line;
}

}  // namespace qel::test
