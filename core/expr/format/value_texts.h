// The value column: scalar values by type and radix in the watch and the
// script forms, pointees, char texts and the texts of address answers.
#pragma once

#include "core/api/cexp.h"
#include "core/expr/format/value_reader.h"

#include <cstdint>
#include <string>

namespace qel::core::expr::format {

enum class Base { Hex, Bin, Dec };
// 0 hexadecimal, 1 binary, anything else decimal.
Base baseOf(std::int32_t radix);

std::string scalarWatchText(const ANSWER_tag& record, Base base);
std::string scalarScriptText(const ANSWER_tag& record, Base base);
// Walks record.type to the innermost type and reads the value at its
// address, in parentheses; empty for kinds without a pointee text or when
// the read fails.
std::string pointeeText(FormatContext& context, ANSWER_tag& record, Base base);
// Up to 80 printable characters at address, closed by a double quote when
// a 0 byte ends them.
std::string charText(FormatContext& context, std::uint32_t address);

struct AddressTexts {
    std::string type;
    std::string value;
    std::string detail;
};
// An address answer (kinds 2 and 6). The script form also lists the
// members of an aggregate into the detail text.
AddressTexts addressTexts(FormatContext& context, ANSWER_tag& record, std::int32_t radix,
                          bool script);
// A value record's script text, pointers and arrays included (member lines).
std::string scriptValueText(FormatContext& context, ANSWER_tag& record, Base base);

}  // namespace qel::core::expr::format
