// What the source view does with the text the user selected or points at,
// without the toolkit: the editor's arguments, the word under the mouse,
// the C-watch tip's text, and the mixed listing written to a file.
#pragma once

#include "host/frame/app/core_functions.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel::srcwin {

class SourceViewModel;

// The editor's argument vector: the parameter template cut into words
// (double quotes group), then in each word "%f" the file, "%l" the line and
// "%c" the column (either case); a "%" before anything else stays.
QEL_EXPORT std::vector<std::string> EditorArguments(const std::string& parameters, const std::string& file,
                                                    std::int32_t line, std::int32_t column);

// The word of word characters (letters, digits, "_", ".") at the column;
// empty when the column is beyond the text or not on one.
QEL_EXPORT std::string WordAt(const std::string& text, std::int32_t column);

// " (type) expression = value " for a C expression in the scope given;
// empty when it does not parse or evaluate.
QEL_EXPORT std::string CWatchTipText(const qel::host::CoreFunctions& core, const std::string& expression,
                                     std::uint32_t scope);

// Writes every line of the model's file, each followed by its instructions,
// to the file at `path`, which it replaces whole or not at all; the model's
// own mixed lines are rebuilt after. The system's error number when the file
// could not be written, else 0.
QEL_EXPORT int WriteMixListing(SourceViewModel& model, const std::string& path, int addressDigits);

}  // namespace qel::srcwin
