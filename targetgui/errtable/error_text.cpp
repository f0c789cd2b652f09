/*
 * Turns an error number into message text: the row's template is chosen by language and filled
 * with the parameters, and a number without a row gets the fallback text.
 */
#include "targetgui/errtable/error_text.h"

#include "targetgui/errtable/error_table.h"

namespace qel::targetgui {

const char* errorTemplate(const ErrorTableRow& row, MessageLanguage language) {
    return language == MessageLanguage::Japanese ? row.japanese : row.english;
}

std::string errorText(std::uint32_t number, std::span<const ErrorParameter> values,
                      MessageLanguage language) {
    if (const ErrorTableRow* row = findErrorRow(number)) {
        return fillErrorTemplate(errorTemplate(*row, language), values);
    }
    return unknownErrorText(number);
}

}  // namespace qel::targetgui
