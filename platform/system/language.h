// The language the system's messages are shown in.
#pragma once

namespace qel::system {

enum class Language { Japanese, English };

// Japanese when the first of LC_ALL, LC_MESSAGES and LANG that is set (and
// not empty) starts with "ja", English otherwise.
Language systemLanguage();

}  // namespace qel::system
