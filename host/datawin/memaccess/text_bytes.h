// The bytes a typed or dropped text is written to memory as: its UTF-8 for
// ASCII, its Shift-JIS form for SJIS and JIS.
#pragma once

#include "host/datawin/memaccess/mem_access.h"
#include "platform/system/code_page.h"

#include <optional>
#include <string>

namespace qel::host {

// None when the text has no Shift-JIS form.
inline std::optional<std::string> textBytes(const std::string& utf8, int code) {
    if (code != kCharShiftJis && code != kCharJis) return utf8;
    return system::utf8ToShiftJis(utf8);
}

}  // namespace qel::host
