// The text of an error message: a row's template in the user's language with
// its placeholders filled from the current error's parameter slots.
#pragma once

#include "targetgui/api/errtable.h"
#include "targetgui/errtemplate/error_template.h"

#include <cstdint>
#include <span>
#include <string>

namespace qel::targetgui {

enum class MessageLanguage { Japanese, English };

const char* errorTemplate(const ErrorTableRow& row, MessageLanguage language);

// The filled text of a number's row, or "internal error (<number>)" when no
// row has the number.
std::string errorText(std::uint32_t number, std::span<const ErrorParameter> values,
                      MessageLanguage language);

}  // namespace qel::targetgui
