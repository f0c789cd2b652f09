#include "core/symbols/source_info_settings.h"

#include "core/symbols/source_info.h"

#include <cctype>
#include <optional>

namespace qel::core {
namespace {

std::optional<std::string>& storedCheckUpdate() {
    static std::optional<std::string> value;
    return value;
}

// Leading digits with an optional sign, as a profile integer is read.
std::int32_t profileInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX) break;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

std::int32_t readCheckUpdateTargetProgram() {
    const auto& value = storedCheckUpdate();
    return value ? profileInt(*value) : kCheckUpdateDefault;
}

void writeCheckUpdateTargetProgram(std::string_view value) { storedCheckUpdate() = std::string(value); }

std::string readLastLoadFile() { return sourceInfo().loadFilePath(); }

}  // namespace qel::core
