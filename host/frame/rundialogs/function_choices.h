// What the source view's selection dialogs offer and give back, without Qt:
// the program's compile units with their source files and functions, the
// overloads of one function name, and the choice of a source file or a
// function with the line to show. File names are shown natively.
#pragma once

#include "host/frame/app/core_functions.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel::host {

// A source entry's text starts with this indent; a compile unit's does not.
inline constexpr const char* kSourceIndent = "     ";

struct ObjectSourceEntry {
    std::string text;
    std::uint32_t unit = 0;
    bool source = false;
};

struct FunctionEntry {
    std::string signature;
    std::uint32_t id = 0;
    // What the list shows: the signature, with the start address where
    // another entry of the list has the same signature.
    std::string text;
};

struct FunctionChoice {
    // Empty when only a source file was chosen.
    std::string functionName;
    std::string fileName;
    std::uint32_t address = 0;
    std::int32_t line = 1;
};

struct OverloadEntry {
    std::string signature;
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    // As in FunctionEntry.
    std::string text;
};

class QEL_EXPORT FunctionChoices {
public:
    explicit FunctionChoices(const CoreFunctions& core) : core_(core) {}

    // Each compile unit followed by its source files, indented.
    std::vector<ObjectSourceEntry> objectSources() const;
    // The unit's functions that lists show, by their printed signatures.
    std::vector<FunctionEntry> functions(std::uint32_t unit) const;
    // The entry a file of the program is listed as.
    std::string sourceEntryText(const std::string& file) const;
    // The entry with the text, ignoring case, looked for after `after` and
    // then from the top; -1 when none has it.
    static int findEntry(const std::vector<ObjectSourceEntry>& entries, const std::string& text, int after);
    // OK of the function dialog: the selected function, else the selected
    // source file at line 1; none while a compile unit or nothing is chosen.
    std::optional<FunctionChoice> choose(const std::vector<ObjectSourceEntry>& entries, int selected,
                                         const FunctionEntry* function) const;
    // Every function whose name without parameters is `name`.
    std::vector<OverloadEntry> overloads(const std::string& name) const;

private:
    CCppDB* database() const;
    std::string signature(const CVFunction* function) const;

    const CoreFunctions& core_;
};

}  // namespace qel::host
