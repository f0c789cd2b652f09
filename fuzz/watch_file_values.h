// The values a watch-point file's section holds, as every reader of it sees
// them: for checking that a window which rewrites the file keeps them all.
#pragma once

#include "platform/settings/ascii_case.h"
#include "platform/settings/ini_document.h"
#include "platform/settings/private_profile.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace qel::fuzz {

// The value of each key of the section but `except`, in file order.
inline std::vector<std::string> sectionValues(const std::string& file, std::string_view section,
                                              std::string_view except = {}) {
    std::vector<std::string> values;
    const auto document = settings::PrivateProfile(file).snapshot();
    if (!document) return values;
    for (const auto& key : document->keyNames(section))
        if (!settings::equalsIgnoringCase(key, except)) values.push_back(document->value(section, key).value_or(""));
    return values;
}

// A value as the settings engine reads it back once written (blanks and one
// pair of quotes around it gone).
inline std::string asRead(const std::string& value) {
    return settings::IniDocument::parse("[s]\nk=" + value + "\n").value("s", "k").value_or("");
}

inline bool holds(const std::vector<std::string>& values, const std::string& value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace qel::fuzz
