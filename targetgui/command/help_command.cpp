/*
 * Prints the list of commands and aliases, or the syntax and summary of one command in Japanese or
 * English. A word is first tried as an alias and replaced by its command's name, then looked up in
 * the help rows by name or abbreviation without regard to case. The listing sorts an array of
 * pointers, so the rows themselves stay in their stored order.
 */
#include "host/srcwin/scri_functions.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/command_language.h"
#include "targetgui/command/core_functions.h"
#include "targetgui/command/help_table_rows.h"

#include <algorithm>
#include <string>
#include <strings.h>

namespace qel::targetgui {
namespace {

// The sizes must agree first, so a mere beginning of a name does not match. The length limit also
// keeps the comparison inside views that need not end in a null.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// When the shared part is equal, the shorter text comes first: "step" goes before "stepi".
bool lessIgnoringCase(std::string_view a, std::string_view b) {
    const int order = strncasecmp(a.data(), b.data(), std::min(a.size(), b.size()));
    return order != 0 ? order < 0 : a.size() < b.size();
}

// The listing order: stored order until the first listing sorts it, then
// sorted for the rest of the run.
std::array<const HelpRow*, kHelpRows.size()>& listingOrder() {
    static std::array<const HelpRow*, kHelpRows.size()> order = [] {
        std::array<const HelpRow*, kHelpRows.size()> rows{};
        for (std::size_t i = 0; i < kHelpRows.size(); ++i) rows[i] = &kHelpRows[i];
        return rows;
    }();
    return order;
}

const HelpRow* findHelpRow(std::string_view word) {
    for (const HelpRow& row : kHelpRows) {
        if (equalsIgnoringCase(row.displayName, word) ||
            (!row.abbreviation.empty() && equalsIgnoringCase(row.abbreviation, word))) {
            return &row;
        }
    }
    return nullptr;
}

void printList() {
    auto& order = listingOrder();
    std::stable_sort(order.begin(), order.end(), [](const HelpRow* a, const HelpRow* b) {
        return lessIgnoringCase(a->displayName, b->displayName);
    });
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Two commands go on a line, with the break before the third, fifth and so on. The last
        // line is left open, and the break before the first alias or the final one closes it.
        if (i != 0 && i % 2 == 0) SCRI_Printf("\n");
        std::string label(order[i]->displayName);
        if (!order[i]->abbreviation.empty()) {
            label += " (";
            label += order[i]->abbreviation;
            label += ")";
        }
        SCRI_Printf("%-40s ", label.c_str());
    }
    const auto aliases = commandLanguage().aliases().sorted();
    for (std::size_t i = 0; i < aliases.size(); ++i) {
        if (i % 3 == 0) SCRI_Printf("\n");
        SCRI_Printf("%-26s ", aliases[i].name.c_str());
    }
    SCRI_Printf("\n");
}

}  // namespace

int cmdHelp(Arguments& args) {
    const bool japanese = core().ENV_Get_LANG() == 0;
    if (!argumentCount(args, 0, 1)) return 0;
    if (args.argc() == 1) {
        printList();
        return 1;
    }
    std::string word = args[1];
    // The argument is matched as typed: an alias is found only in its own case.
    if (const auto* alias = commandLanguage().aliases().find(word)) {
        // An alias stores an index into the command table, not a name, so the help row is found
        // through the command's own name.
        word = kCommandRows[alias->value].name;
    }
    const HelpRow* row = findHelpRow(word);
    if (!row) return fail(cmd_error::kUnknownCommand);
    // Copied into strings so that each text surely ends in a null, as %s needs.
    const std::string syntax(japanese ? row->syntax : row->englishSyntax);
    const std::string summary(japanese ? row->summary : row->englishSummary);
    const std::string note(row->note);
    SCRI_Printf("%s\n\t%s\n", japanese ? "[入力書式]" : "[Syntax]", syntax.c_str());
    SCRI_Printf("%s\n%s%s\n", japanese ? "[概要]" : "[Summary]", summary.c_str(), note.c_str());
    return 1;
}

}  // namespace qel::targetgui
