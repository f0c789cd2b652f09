/*
 * Builds the dialogs' lists from the symbol database and turns a selection back into a file, line
 * and address. Each list is made in two steps: the database walk collects the records, then
 * distinctFunctionTexts gets all signatures at once, because whether a text needs its address
 * depends on the other entries. The database and the core functions checked here may be absent,
 * which gives empty lists or plainer texts instead of a failure. Entry texts serve as keys too:
 * findEntry compares them, and choose recovers the file name from them.
 */
#include "host/frame/rundialogs/function_choices.h"

#include "core/symbols/function_piece_texts.h"
#include "core/symbols/native_path.h"
#include "platform/settings/ascii_case.h"

namespace qel::host {

CCppDB* FunctionChoices::database() const { return core_.GetCppDB ? core_.GetCppDB() : nullptr; }

// Falls back to the plain name when the demangler is not bound or prints nothing, and to an empty
// string when there is no name either.
std::string FunctionChoices::signature(const CVFunction* function) const {
    const char* printed = core_.Mangle_demangle ? core_.Mangle_demangle(function) : nullptr;
    if (printed && *printed) return printed;
    const char* name = function->GetName();
    return name ? name : "";
}

// Files given by callers and files listed by objectSources both pass through here, so they get the
// same full path and indent and findEntry can match them. Without a full path the name is used as
// given.
std::string FunctionChoices::sourceEntryText(const std::string& file) const {
    const char* full = core_.LOAD_GetFullPath ? core_.LOAD_GetFullPath(file.c_str()) : nullptr;
    return kSourceIndent + core::toNativePath(full && *full ? full : file);
}

std::vector<ObjectSourceEntry> FunctionChoices::objectSources() const {
    std::vector<ObjectSourceEntry> entries;
    CCppDB* db = database();
    if (!db) return entries;
    std::uint32_t unit = 0;
    const char* unitName = nullptr;
    for (bool more = db->GetFirstCompUnit(&unit, &unitName); more; more = db->GetNextCompUnit(&unit, &unitName)) {
        entries.push_back({core::toNativePath(unitName ? unitName : ""), unit, false});
        // The unit's walk of its files must not be disturbed by the look-ups
        // of their full paths.
        std::vector<std::string> sources;
        const char* source = nullptr;
        for (bool file = db->GetFirstSrcName(unit, &source); file; file = db->GetNextSrcName(&source))
            sources.emplace_back(source ? source : "");
        // Source entries repeat their unit's id, so that selecting a file is enough to list the
        // functions of its unit.
        for (const std::string& name : sources) entries.push_back({sourceEntryText(name), unit, true});
    }
    return entries;
}

std::vector<FunctionEntry> FunctionChoices::functions(std::uint32_t unit) const {
    std::vector<FunctionEntry> entries;
    CCppDB* db = database();
    if (!db) return entries;
    std::vector<std::uint32_t> ids;
    std::uint32_t id = 0;
    // The ids are gathered first, so the walk is over before the look-ups and the printing of
    // signatures begin.
    for (bool more = db->GetFirstFunc(unit, &id); more; more = db->GetNextFunc(&id)) ids.push_back(id);
    std::vector<core::PrintedFunction> printed;
    for (const std::uint32_t each : ids) {
        const CVFunction* function = db->ID2Func(each);
        if (!function || function->IsArtificial()) continue;
        entries.push_back({signature(function), each, {}});
        // Grows in step with entries, skipped functions included in neither, so that texts[i]
        // below belongs to entries[i].
        printed.push_back({entries.back().signature, function->GetLowAddr()});
    }
    const std::vector<std::string> texts = core::distinctFunctionTexts(printed);
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].text = texts[i];
    return entries;
}

int FunctionChoices::findEntry(const std::vector<ObjectSourceEntry>& entries, const std::string& text, int after) {
    const int count = static_cast<int>(entries.size());
    for (int step = 1; step <= count; ++step) {
        // With 5 entries and `after` 3 the order is 4, 0, 1, 2, 3: the starting entry comes last,
        // so it is found again only if no other matches. A negative `after` starts at 0, and an
        // empty list never reaches the division.
        const int index = ((after < 0 ? -1 : after) + step) % count;
        if (settings::equalsIgnoringCase(entries[static_cast<std::size_t>(index)].text, text)) return index;
    }
    return -1;
}

std::optional<FunctionChoice> FunctionChoices::choose(const std::vector<ObjectSourceEntry>& entries, int selected,
                                                      const FunctionEntry* function) const {
    FunctionChoice choice;
    const bool hasSource = selected >= 0 && selected < static_cast<int>(entries.size()) &&
                           entries[static_cast<std::size_t>(selected)].source;
    // Cuts off the five spaces that sourceEntryText put in front, leaving the native path.
    if (hasSource) choice.fileName = entries[static_cast<std::size_t>(selected)].text.substr(std::string(kSourceIndent).size());
    CCppDB* db = database();
    if (function && db) {
        if (const CVFunction* record = db->ID2Func(function->id)) {
            choice.functionName = function->signature;
            choice.address = record->GetLowAddr();
            std::uint16_t line = 0;
            const char* file = nullptr;
            if (core_.LOAD_AddrToLine && core_.LOAD_AddrToLine(choice.address, &line, &file) == 1 && file) {
                choice.line = line;
                choice.fileName = core::toNativePath(file);
                return choice;
            }
        }
    }
    if (!hasSource) return std::nullopt;
    choice.line = 1;
    return choice;
}

std::vector<OverloadEntry> FunctionChoices::overloads(const std::string& name) const {
    std::vector<OverloadEntry> entries;
    CCppDB* db = database();
    if (!db) return entries;
    std::vector<core::PrintedFunction> printed;
    // Entries with the same name differ by signature or, failing that, by the start address that
    // the text step adds.
    for (const CVFunction* function = db->Name2FuncNoParens(name.c_str()); function; function = db->NextFunc()) {
        entries.push_back({signature(function), function->GetLowAddr(), function->GetHighAddr(), {}});
        printed.push_back({entries.back().signature, entries.back().low});
    }
    const std::vector<std::string> texts = core::distinctFunctionTexts(printed);
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].text = texts[i];
    return entries;
}

}  // namespace qel::host
