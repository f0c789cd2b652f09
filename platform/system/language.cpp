#include "platform/system/language.h"

#include <cstdlib>
#include <string_view>

namespace qel::system {

Language systemLanguage() {
    // The order in which the C library itself decides the messages' locale.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        return std::string_view(value).starts_with("ja") ? Language::Japanese : Language::English;
    }
    return Language::English;
}

}  // namespace qel::system
