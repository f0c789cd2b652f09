// The editor's argument vector from the user's template: the template is cut
// into arguments at blanks (double quotes group, and are removed), and the
// substitutions fill each argument in place. Nothing here passes through a
// shell, so a file name reaches the editor as one argument whatever it holds.
//
// Substitutions, names in any case: %% a percent sign, %file% and
// %longfile% the file name, %line% the line, %char% the column.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qel::host::idelink {

struct TemplateError {
    std::string message;  // as shown to the user
};

// Words at white space; a double quote groups up to the next one (or the
// end) and is removed. The command line and the template are cut alike.
QEL_EXPORT std::vector<std::string> splitWords(std::string_view text);

std::variant<std::vector<std::string>, TemplateError> editorArguments(std::string_view argumentTemplate,
                                                                      std::string_view file, std::uint32_t line,
                                                                      std::uint32_t column);

}  // namespace qel::host::idelink
